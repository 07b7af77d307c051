// pb.slice: read cursors over bytes with nested views.
//   slice.new(data [, i [, j]])   a slice over bytes i..j of data (string, buffer or slice);
//                                 slice(data, ...) is the same
//   slice.fromhex(text)           a slice over the bytes of hex text
//   s:reset([data [, i [, j]]])   points it at other bytes (none: empty); returns s
//   s:delete()                    the same as reset()
//   #s, s:len()                   bytes left in the current view (len also returns the
//                                 cursor position within the view)
//   s:unpack(fmt, ...)            reads values at the cursor (see PbFormat.h)
//   slice.unpack(data, fmt, ...)  the same over a string without making a slice
//   s:level([n])                  the number of views; with n: that view's cursor, first and
//                                 last positions in the source (1-based; -1 is the current
//                                 view, -2 the one below it, ...)
//   s:enter([i [, j]])            makes a nested view current: the length-delimited value at
//                                 the cursor (the cursor moves past it), or bytes i..j of the
//                                 current view; returns s
//   s:leave([n])                  back out of n views (1 by default, never the first; more
//                                 than s:level() raises); returns s and the views left
//   s:result([i [, j]])           bytes of the current view;  s:tohex([i [, j]]) as hex
#include <new>

#include "script/modules/pb/LuaPb.h"
#include "script/modules/pb/PbFormat.h"
#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbSlice.h"
#include "script/modules/pb/PbState.h"
#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

constexpr int kMaxViews = 256;

LuaSlice* CheckSlice(lua_State* L, int idx) {
    auto* s = static_cast<LuaSlice*>(luaL_checkudata(L, idx, kSliceMetatable));
    if (s->depth == 0) luaL_error(L, "pb.slice has been released");
    return s;
}

void ReserveViews(lua_State* L, LuaSlice* s, int count) {
    if (count <= s->capacity) return;
    if (count > kMaxViews) luaL_error(L, "pb.slice: too many nested views");
    int capacity = s->capacity == 0 ? 4 : s->capacity;
    while (capacity < count) capacity *= 2;
    void* ud = nullptr;
    const lua_Alloc alloc = lua_getallocf(L, &ud);
    void* grown = alloc(ud, s->views, sizeof(SliceView) * static_cast<std::size_t>(s->capacity),
                        sizeof(SliceView) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) luaL_error(L, "not enough memory");
    s->views = static_cast<SliceView*>(grown);
    s->capacity = capacity;
}

// Points the slice at bytes i..j (arguments iIdx/jIdx, below the stack top) of the data
// argument at dataIdx, or at nothing when dataIdx is 0.
void Point(lua_State* L, LuaSlice* s, int sliceIdx, int dataIdx, int iIdx, int jIdx) {
    ReserveViews(L, s, 1);
    std::size_t len = 0;
    const char* data = "";
    if (dataIdx != 0) {
        data = PushBytesArg(L, dataIdx, &len);
        // Keep one string alive: the argument itself, or a copy of the bytes it holds.
        if (lua_type(L, dataIdx) != LUA_TSTRING) {
            lua_pushlstring(L, data, len);
            lua_remove(L, -2);
            data = lua_tostring(L, -1);
        }
    } else {
        lua_pushliteral(L, "");
    }
    std::size_t from = 0;
    std::size_t to = 0;
    SubRange(L, iIdx, jIdx, len, &from, &to);
    lua_setiuservalue(L, sliceIdx, 1);
    s->data = data;
    s->size = len;
    s->depth = 1;
    s->views[0] = SliceView{from, from, to};
}

int SliceGc(lua_State* L) {
    auto* s = static_cast<LuaSlice*>(luaL_checkudata(L, 1, kSliceMetatable));
    if (s->views != nullptr) {
        void* ud = nullptr;
        const lua_Alloc alloc = lua_getallocf(L, &ud);
        alloc(ud, s->views, sizeof(SliceView) * static_cast<std::size_t>(s->capacity), 0);
    }
    s->views = nullptr;
    s->capacity = s->depth = 0;
    return 0;
}

LuaSlice* PushNewSlice(lua_State* L) {
    RegisterSliceType(L);
    auto* s = new (lua_newuserdatauv(L, sizeof(LuaSlice), 1)) LuaSlice{};
    luaL_setmetatable(L, kSliceMetatable);
    return s;
}

int SliceNew(lua_State* L) {
    lua_settop(L, 3);
    LuaSlice* s = PushNewSlice(L);
    Point(L, s, 4, lua_isnil(L, 1) ? 0 : 1, 2, 3);
    return 1;
}

// slice.fromhex(text): a slice over the bytes the hex text spells (as pb.fromhex reads it).
int SliceFromHex(lua_State* L) {
    lua_settop(L, 1);
    PushFromHex(L, 1);
    lua_replace(L, 1);
    return SliceNew(L);
}

int SliceReset(lua_State* L) {
    lua_settop(L, 4);
    LuaSlice* s = CheckSlice(L, 1);
    Point(L, s, 1, lua_isnil(L, 2) ? 0 : 2, 3, 4);
    lua_settop(L, 1);
    return 1;
}

int SliceDelete(lua_State* L) {
    lua_settop(L, 3);
    Point(L, CheckSlice(L, 1), 1, 0, 2, 3);
    return 0;
}

const SliceView& Current(const LuaSlice* s) { return s->views[s->depth - 1]; }

int SliceLen(lua_State* L) {
    const SliceView& v = Current(CheckSlice(L, 1));
    lua_pushinteger(L, static_cast<lua_Integer>(v.end - v.pos));
    lua_pushinteger(L, static_cast<lua_Integer>(v.pos - v.start) + 1);
    return 2;
}

int SliceLenMeta(lua_State* L) {
    const SliceView& v = Current(CheckSlice(L, 1));
    lua_pushinteger(L, static_cast<lua_Integer>(v.end - v.pos));
    return 1;
}

int SliceUnpack(lua_State* L) {
    if (LuaSlice* s = TestSlice(L, 1)) {
        const char* fmt = luaL_checkstring(L, 2);
        const Int64Mode mode = CurrentInt64Mode(L);
        return UnpackFormat(L, *s, fmt, 3, mode);
    }
    // slice.unpack(data, fmt, ...): a temporary slice over data.
    const char* fmt = luaL_checkstring(L, 2);
    const Int64Mode mode = CurrentInt64Mode(L);
    LuaSlice* s = PushNewSlice(L);
    const int sliceIdx = lua_gettop(L);
    lua_pushnil(L);
    lua_pushnil(L);
    Point(L, s, sliceIdx, 1, sliceIdx + 1, sliceIdx + 2);
    lua_settop(L, sliceIdx);
    return UnpackFormat(L, *s, fmt, 3, mode);
}

int SliceLevel(lua_State* L) {
    const LuaSlice* s = CheckSlice(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, s->depth);
        return 1;
    }
    lua_Integer n = luaL_checkinteger(L, 2);
    if (n < 0) n += s->depth + 1;  // -1 is the current view
    if (n < 1 || n > s->depth) return 0;
    const SliceView& v = s->views[n - 1];
    lua_pushinteger(L, static_cast<lua_Integer>(v.pos) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(v.start) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(v.end));
    return 3;
}

int SliceEnter(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    ReserveViews(L, s, s->depth + 1);
    SliceView& v = s->views[s->depth - 1];
    SliceView inner;
    if (lua_isnoneornil(L, 2) && lua_isnoneornil(L, 3)) {
        const char* begin = s->data;
        const char* p = begin + v.pos;
        const char* end = begin + v.end;
        std::uint64_t len = 0;
        if (!ReadVarint(p, end, len)) return luaL_error(L, "invalid bytes length at offset %I", static_cast<lua_Integer>(v.pos) + 1);
        if (len > static_cast<std::uint64_t>(end - p))
            return luaL_error(L, "un-finished bytes (len %I at offset %I)", static_cast<lua_Integer>(len > (std::uint64_t{1} << 62) ? 0 : len),
                              static_cast<lua_Integer>(v.pos) + 1);
        const auto start = static_cast<std::size_t>(p - begin);
        inner = SliceView{start, start, start + static_cast<std::size_t>(len)};
        v.pos = inner.end;
    } else {
        std::size_t from = 0;
        std::size_t to = 0;
        SubRange(L, 2, 3, v.end - v.start, &from, &to);
        inner = SliceView{v.start + from, v.start + from, v.start + to};
    }
    s->views[s->depth++] = inner;
    lua_settop(L, 1);
    return 1;
}

int SliceLeave(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    const lua_Integer n = luaL_optinteger(L, 2, 1);
    if (n > s->depth) return luaL_error(L, "level (%I) exceed max level", n);
    if (n > 0) s->depth = n >= s->depth ? 1 : s->depth - static_cast<int>(n);
    lua_settop(L, 1);
    lua_pushinteger(L, s->depth);
    return 2;
}

int SliceResult(lua_State* L) {
    const LuaSlice* s = CheckSlice(L, 1);
    const SliceView& v = Current(s);
    std::size_t from = 0;
    std::size_t to = 0;
    SubRange(L, 2, 3, v.end - v.start, &from, &to);
    lua_pushlstring(L, s->data + v.start + from, to - from);
    return 1;
}

int SliceToHex(lua_State* L) {
    const LuaSlice* s = CheckSlice(L, 1);
    const SliceView& v = Current(s);
    std::size_t from = 0;
    std::size_t to = 0;
    SubRange(L, 2, 3, v.end - v.start, &from, &to);
    PushHex(L, s->data + v.start + from, to - from);
    return 1;
}

int SliceToString(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", lua_topointer(L, 1));
    return 1;
}

const luaL_Reg kSliceMethods[] = {
    {"reset", SliceReset}, {"delete", SliceDelete}, {"len", SliceLen},       {"unpack", SliceUnpack},
    {"level", SliceLevel}, {"enter", SliceEnter},   {"leave", SliceLeave},   {"result", SliceResult},
    {"tohex", SliceToHex}, {nullptr, nullptr},
};

}  // namespace

void RegisterSliceType(lua_State* L) {
    if (luaL_newmetatable(L, kSliceMetatable)) {
        const luaL_Reg meta[] = {
            {"__gc", SliceGc}, {"__len", SliceLenMeta}, {"__tostring", SliceToString}, {nullptr, nullptr},
        };
        luaL_setfuncs(L, meta, 0);
        luaL_newlib(L, kSliceMethods);
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
}

LuaSlice* TestSlice(lua_State* L, int idx) {
    auto* s = static_cast<LuaSlice*>(luaL_testudata(L, idx, kSliceMetatable));
    return s != nullptr && s->depth > 0 ? s : nullptr;
}

void PushSliceSource(lua_State* L, int idx) {
    if (lua_getiuservalue(L, idx, 1) != LUA_TSTRING) {
        lua_pop(L, 1);
        lua_pushliteral(L, "");
    }
}

}  // namespace Orvane::Pb

extern "C" int luaopen_pb_slice(lua_State* L) {
    using namespace Orvane::Pb;
    RegisterSliceType(L);
    luaL_newlib(L, kSliceMethods);
    lua_pushcfunction(L, SliceNew);
    lua_setfield(L, -2, "new");
    lua_pushcfunction(L, SliceFromHex);
    lua_setfield(L, -2, "fromhex");
    SetConstructorCall(L, SliceNew);
    return 1;
}
