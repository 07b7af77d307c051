// Byte arguments, ranges and the helpers pb.tohex, pb.fromhex, pb.result and pb.typefmt.
#include "script/modules/pb/PbBuffer.h"
#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbSlice.h"

#include <string_view>

namespace Orvane::Pb {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes i..j (string.sub positions, arguments 2 and 3) of the bytes argument 1.
std::string_view BytesRangeArg(lua_State* L) {
    lua_settop(L, 3);
    std::size_t len = 0;
    const char* p = PushBytesArg(L, 1, &len);
    std::size_t from = 0;
    std::size_t to = 0;
    SubRange(L, 2, 3, len, &from, &to);
    return std::string_view(p + from, to - from);
}

// pb.tohex(bytes [, i [, j]])
int ToHex(lua_State* L) {
    const std::string_view bytes = BytesRangeArg(L);
    PushHex(L, bytes.data(), bytes.size());
    return 1;
}

// pb.fromhex(text): hex digit pairs; other characters (spaces, colons) are skipped.
int FromHex(lua_State* L) {
    PushFromHex(L, 1);
    return 1;
}

// pb.result(bytes [, i [, j]]): the bytes (of a string, slice or buffer) as a string.
int Result(lua_State* L) {
    const std::string_view bytes = BytesRangeArg(L);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// Field types and the pack/unpack letters that read and write one value of them.
struct TypeLetter {
    const char* type;
    const char* letter;
};
constexpr TypeLetter kTypeLetters[] = {
    {"double", "F"}, {"float", "f"},    {"int64", "I"},   {"uint64", "U"},   {"int32", "i"},
    {"fixed64", "X"}, {"fixed32", "x"}, {"bool", "b"},    {"bytes", "s"},    {"string", "s"},
    {"message", "s"}, {"uint32", "u"},  {"enum", "i"},    {"sfixed32", "y"}, {"sfixed64", "Y"},
    {"sint32", "j"},  {"sint64", "J"},
};

// pb.typefmt(name) -> the format letter of a field type ("int32" -> "i"); pb.typefmt(letter)
// -> the type it reads and writes ("i" -> "int32", "s" -> "bytes"); nil for anything else.
int TypeFmt(lua_State* L) {
    const std::string_view name = luaL_checkstring(L, 1);
    for (const TypeLetter& entry : kTypeLetters) {
        if (name == entry.type) {
            lua_pushstring(L, entry.letter);
            return 1;
        }
    }
    for (const TypeLetter& entry : kTypeLetters) {  // the first type of each letter
        if (name == entry.letter) {
            lua_pushstring(L, entry.type);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int CallConstructor(lua_State* L) {
    lua_remove(L, 1);  // the module table
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

}  // namespace

void PushFromHex(lua_State* L, int idx) {
    std::size_t len = 0;
    const char* s = luaL_checklstring(L, idx, &len);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int high = -1;
    for (std::size_t i = 0; i < len; ++i) {
        const int v = HexValue(s[i]);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            luaL_addchar(&b, static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) luaL_error(L, "odd number of hex digits");
    luaL_pushresult(&b);
}

void SetConstructorCall(lua_State* L, lua_CFunction constructor) {
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, constructor);
    lua_pushcclosure(L, CallConstructor, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
}

const char* PushBytesArg(lua_State* L, int idx, std::size_t* len) {
    // Made absolute because the pushes below would shift what a negative index refers to.
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING) {
        // Pushes a second reference to the string, so that here too the caller has one value to
        // pop.
        lua_pushvalue(L, idx);
        return lua_tolstring(L, -1, len);
    }
    if (const LuaBuffer* buffer = TestBuffer(L, idx)) {
        // The Lua string is a copy, so later changes to the buffer do not reach the returned
        // bytes.
        lua_pushlstring(L, buffer->bytes.data != nullptr ? buffer->bytes.data : "", buffer->bytes.size);
        return lua_tolstring(L, -1, len);
    }
    if (const LuaSlice* slice = TestSlice(L, idx)) {
        PushSliceSource(L, idx);
        if (slice->depth == 0 || slice->data == nullptr) {
            *len = 0;
            return "";
        }
        const SliceView& view = slice->views[slice->depth - 1];
        *len = view.end - view.pos;
        return slice->data + view.pos;
    }
    luaL_typeerror(L, idx, "string, pb.slice or pb.buffer");
    return nullptr;
}

void SubRange(lua_State* L, int iIdx, int jIdx, std::size_t len, std::size_t* from, std::size_t* to) {
    const auto n = static_cast<lua_Integer>(len);
    lua_Integer i = luaL_optinteger(L, iIdx, 1);
    lua_Integer j = luaL_optinteger(L, jIdx, -1);
    // With len 5, i = -2 and j = -1 become 4 and 5, giving from 3, to 5. Positions before the
    // start clamp to i = 1 or j = 0; an i past the end is kept and falls into the empty case,
    // because j is at most 5.
    if (i < 0) i = i < -n ? 1 : n + i + 1;
    if (i == 0) i = 1;
    if (j < 0) j = j < -n ? 0 : n + j + 1;
    if (j > n) j = n;
    if (i > j) {
        *from = *to = 0;
        return;
    }
    *from = static_cast<std::size_t>(i - 1);
    *to = static_cast<std::size_t>(j);
}

void PushHex(lua_State* L, const char* p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so a byte of 0x80 or more cannot turn into a negative index into digits.
        const auto byte = static_cast<unsigned char>(p[i]);
        if (i > 0) luaL_addchar(&b, ' ');
        luaL_addchar(&b, digits[byte >> 4]);
        luaL_addchar(&b, digits[byte & 0xF]);
    }
    luaL_pushresult(&b);
}

void AddHelperFunctions(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"tohex", ToHex}, {"fromhex", FromHex}, {"result", Result}, {"typefmt", TypeFmt}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}

}  // namespace Orvane::Pb
