#pragma once
// The pack/unpack format letters shared by pb.buffer and pb.slice:
//   v varint (uint64)     d fixed32 (uint32)   q fixed64         s length-delimited bytes
//   c raw bytes (pack: the string; unpack: a count argument)      b varint as boolean
//   f float               F double             i int32 varint    j sint32    u uint32 varint
//   x fixed32             y sfixed32           I int64 varint    J sint64    U uint64 varint
//   X fixed64             Y sfixed64
// pack only:   ( ... )  a length-delimited section around what is packed inside
//              #        (argument n) the bytes from position n (1-based) to the end get their
//                       length put in front of them, making them a length-delimited value
// unpack only: @ push the cursor position; * set it (argument; negative counts from the
//              view end); + move it (argument). Positions are 1-based within the view.
// Spaces are ignored; any other letter raises. Unpacking a value letter when the view has no
// bytes left gives nil; a value cut short by the view's end raises.
#include <lua.hpp>

#include "script/modules/pb/PbByteBuffer.h"
#include "script/modules/pb/PbSlice.h"
#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

/// Appends the arguments from `arg` on as `fmt` says.
void PackFormat(lua_State* L, ByteBuffer& out, const char* fmt, int arg);
/// Reads values at the slice's cursor as `fmt` says (extra arguments from `arg`); pushes
/// them and returns how many. 64-bit values follow `mode`. Malformed data raises with the
/// 1-based offset in the source.
int UnpackFormat(lua_State* L, LuaSlice& slice, const char* fmt, int arg, Int64Mode mode);

}  // namespace Orvane::Pb
