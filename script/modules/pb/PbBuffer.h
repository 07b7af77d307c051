#pragma once
// pb.buffer objects ("pb.Buffer" userdata): a byte builder scripts fill with pack formats
// and that pb.encode can append to.
#include <lua.hpp>

#include "script/modules/pb/PbByteBuffer.h"

namespace Orvane::Pb {

inline constexpr const char* kBufferMetatable = "pb.Buffer";

struct LuaBuffer {
    ByteBuffer bytes;
    int lock = 0;  // > 0 while pb.encode writes into it: changes from scripts are refused
};

/// Creates the metatable with the buffer methods (once per Lua state).
void RegisterBufferType(lua_State* L);
LuaBuffer* TestBuffer(lua_State* L, int idx);
LuaBuffer* CheckBuffer(lua_State* L, int idx);
/// Pushes a new empty buffer.
LuaBuffer* PushNewBuffer(lua_State* L);

}  // namespace Orvane::Pb
