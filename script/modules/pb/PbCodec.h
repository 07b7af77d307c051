#pragma once
// Encoding Lua tables to wire bytes and decoding wire bytes to Lua tables by the types of
// a pb state. These run inside a protected call made by the module functions (so hooks may
// run Lua code and errors unwind only plain data); they raise Lua errors for bad values and
// malformed input.
#include <lua.hpp>

#include <cstddef>

#include "script/modules/pb/PbByteBuffer.h"
#include "script/modules/pb/PbSchema.h"
#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

/// Deepest nesting of messages (and groups) read or written; cyclic tables end here.
inline constexpr int kMaxNesting = 100;

/// One encode or decode call: the options in effect and the stack slots it uses.
struct Codec {
    lua_State* L = nullptr;
    const State* state = nullptr;
    Options opt;
    int decodeHooks = 0;      // absolute stack indices of the state's tables
    int encodeHooks = 0;
    int userDefaults = 0;
    int defaultsCache = 0;
    int metatableCache = 0;
    int fieldNames = 0;
    int arrayMetatable = 0;   // 0 when pb.defaults("*array") is unset
    int mapMetatable = 0;
    const char* base = nullptr;  // decode: start of the input, for error offsets
    int depth = 0;
    const Type* defaultPath[kMaxNesting] = {};  // decode_default_message expansion in progress
    int defaultPathLength = 0;
};

enum class CodecUse { Encode, Decode };

/// Fills `c` for the state object at `stateIdx`, pushing the state's tables that `use` needs
/// onto the stack (Decode: all of them).
void OpenCodec(lua_State* L, Codec& c, const State* state, int stateIdx, CodecUse use);

/// Pushes the defaults table of `t`: the one set with pb.defaults, else one built from the
/// schema (cached until the schema or the enum/int64 options change).
void PushDefaults(Codec& c, const Type* t);
/// Pushes a new table for a decoded message of type `t` (sized for its fields; with the
/// defaults metatable under use_default_metatable).
void PushNewMessage(Codec& c, const Type* t);
/// PushNewMessage without making room on the stack: the caller has made room for 8 values.
void PushNewMessageTable(Codec& c, const Type* t);
/// After decoding into a table made by PushNewMessage: fills in what the options say for
/// the fields that were absent (defaults, empty repeated fields, default messages).
/// `present` marks fields known to be there (bit Field::index); others are looked up.
void FinishMessage(Codec& c, const Type* t, int tableIdx, std::uint64_t present);
/// Pushes the field's name from the state's name table (interned once per field).
inline void PushFieldName(Codec& c, const Field* f) {
    if (f->nameSlot != 0) {
        lua_rawgeti(c.L, c.fieldNames, f->nameSlot);
        return;
    }
    lua_pushlstring(c.L, f->name.data(), f->name.size());
    lua_pushvalue(c.L, -1);
    const auto slot = static_cast<int>(lua_rawlen(c.L, c.fieldNames)) + 1;
    lua_rawseti(c.L, c.fieldNames, slot);
    f->nameSlot = slot;
}
/// Replaces the value on top with what t's decode hook returns (when set and enabled).
void RunDecodeHook(Codec& c, const Type* t);
inline void ApplyDecodeHook(Codec& c, const Type* t) {
    if (c.opt.hooks && t->hasDecodeHook) RunDecodeHook(c, t);
}

/// Decodes [p, end) as fields of `t` into the table at `tableIdx`; returns the fields read
/// (bit Field::index, for the first 64 fields). `fresh`: the table was just made by
/// PushNewMessage (so it holds no field yet); else values are added to what it holds.
std::uint64_t DecodeMessage(Codec& c, const Type* t, const char* p, const char* end, int tableIdx, bool fresh);
/// Appends the encoding of the table at `tableIdx` as a `t` message (no tag or length).
void EncodeMessage(Codec& c, ByteBuffer& out, const Type* t, int tableIdx);
/// Pushes the value at `idx` after t's encode hook (the value itself when no hook applies).
void PushAfterEncodeHook(Codec& c, const Type* t, int idx);

}  // namespace Orvane::Pb
