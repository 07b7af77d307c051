// pb.buffer: byte builder objects.
//   buffer.new(...)            a buffer holding the given bytes (strings, buffers, slices);
//                              buffer(...) is the same
//   buffer.fromhex(text)       a buffer holding the bytes of hex text
//   b:reset(...)               empties it, then appends the given bytes; returns b
//   b:delete()                 empties it and releases its memory
//   #b, b:len()                its length
//   b:pack(fmt, ...)           appends values by format (see PbFormat.h); returns b
//   buffer.pack(fmt, ...)      the packed bytes as a string
//   b:result([i [, j]])        its bytes (string.sub positions)
//   b:tohex([i [, j]])         its bytes as hex pairs (buffer.tohex(s) also takes a string)
#include <new>

#include "script/modules/pb/LuaPb.h"
#include "script/modules/pb/PbBuffer.h"
#include "script/modules/pb/PbFormat.h"
#include "script/modules/pb/PbModule.h"

namespace Orvane::Pb {

namespace {

// Guards reset and delete: a hook run by pb.encode could otherwise empty or release the bytes
// while they are being written.
LuaBuffer* CheckWritable(lua_State* L, int idx) {
    LuaBuffer* b = CheckBuffer(L, idx);
    if (b->lock > 0) luaL_error(L, "pb.buffer is in use by pb.encode");
    return b;
}

void AppendArgs(lua_State* L, LuaBuffer* b, int first) {
    const int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) {
        std::size_t len = 0;
        // PushBytesArg leaves one value on the stack that goes with p, so it is popped only after
        // the bytes are copied.
        const char* p = PushBytesArg(L, i, &len);
        AppendBytes(L, b->bytes, p, len);
        lua_pop(L, 1);
    }
}

int BufferGc(lua_State* L) {
    // LuaBuffer has no destructor, so only its bytes need freeing. After delete they are already
    // null and nothing is freed twice.
    FreeBuffer(L, CheckBuffer(L, 1)->bytes);
    return 0;
}

int BufferNew(lua_State* L) {
    // The count is taken before the new buffer is pushed, so the loop covers just the caller's
    // arguments.
    const int top = lua_gettop(L);
    LuaBuffer* b = PushNewBuffer(L);
    const int result = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        std::size_t len = 0;
        const char* p = PushBytesArg(L, i, &len);
        AppendBytes(L, b->bytes, p, len);
        lua_pop(L, 1);
    }
    lua_settop(L, result);
    return 1;
}

int BufferReset(lua_State* L) {
    LuaBuffer* b = CheckWritable(L, 1);
    // Only the size goes to zero; unlike in BufferDelete, the capacity stays for the bytes
    // appended next.
    b->bytes.size = 0;
    AppendArgs(L, b, 2);
    lua_settop(L, 1);
    return 1;
}

int BufferDelete(lua_State* L) {
    FreeBuffer(L, CheckWritable(L, 1)->bytes);
    return 0;
}

int BufferLen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1)->bytes.size));
    return 1;
}

int BufferPack(lua_State* L) {
    // One function serves b:pack and buffer.pack. With a buffer as first argument the format is at
    // 2 and the values start at 3; otherwise they are at 1 and 2.
    if (LuaBuffer* b = TestBuffer(L, 1)) {
        if (b->lock > 0) return luaL_error(L, "pb.buffer is in use by pb.encode");
        PackFormat(L, b->bytes, luaL_checkstring(L, 2), 3);
        lua_settop(L, 1);
        return 1;
    }
    const char* fmt = luaL_checkstring(L, 1);
    // The temporary bytes belong to a userdata, so __gc frees them even when PackFormat raises an
    // error.
    LuaBuffer* temp = PushNewBuffer(L);
    PackFormat(L, temp->bytes, fmt, 2);
    lua_pushlstring(L, temp->bytes.data != nullptr ? temp->bytes.data : "", temp->bytes.size);
    return 1;
}

int BufferResult(lua_State* L) {
    const LuaBuffer* b = CheckBuffer(L, 1);
    std::size_t from = 0;
    std::size_t to = 0;
    // The range is half-open: for a 5-byte buffer, b:result(2, 3) gives from 1 and to 3, hence 2
    // bytes. A buffer that never grew has null data and yields an empty string.
    SubRange(L, 2, 3, b->bytes.size, &from, &to);
    lua_pushlstring(L, b->bytes.data != nullptr ? b->bytes.data + from : "", to - from);
    return 1;
}

// b:tohex([i [, j]]); buffer.tohex(bytes [, i [, j]]) for a string or slice.
int BufferToHex(lua_State* L) {
    lua_settop(L, 3);
    std::size_t len = 0;
    const char* p = nullptr;
    if (const LuaBuffer* b = TestBuffer(L, 1)) {
        len = b->bytes.size;
        p = b->bytes.data != nullptr ? b->bytes.data : "";
    } else {
        p = PushBytesArg(L, 1, &len);
    }
    std::size_t from = 0;
    std::size_t to = 0;
    SubRange(L, 2, 3, len, &from, &to);
    PushHex(L, p + from, to - from);
    return 1;
}

// buffer.fromhex(text): a buffer holding the bytes of hex text.
int BufferFromHex(lua_State* L) {
    lua_settop(L, 1);
    PushFromHex(L, 1);
    lua_replace(L, 1);
    return BufferNew(L);
}

int BufferToString(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", lua_topointer(L, 1));
    return 1;
}

const luaL_Reg kMethods[] = {
    {"reset", BufferReset}, {"delete", BufferDelete}, {"len", BufferLen}, {"pack", BufferPack},
    {"result", BufferResult}, {"tohex", BufferToHex}, {nullptr, nullptr},
};

}  // namespace

void RegisterBufferType(lua_State* L) {
    // luaL_newmetatable pushes the table whether or not it is new, so the single pop at the end
    // balances both cases.
    if (luaL_newmetatable(L, kBufferMetatable)) {
        const luaL_Reg meta[] = {
            {"__gc", BufferGc}, {"__len", BufferLen}, {"__tostring", BufferToString}, {nullptr, nullptr},
        };
        luaL_setfuncs(L, meta, 0);
        luaL_newlib(L, kMethods);
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
}

LuaBuffer* TestBuffer(lua_State* L, int idx) {
    return static_cast<LuaBuffer*>(luaL_testudata(L, idx, kBufferMetatable));
}

LuaBuffer* CheckBuffer(lua_State* L, int idx) {
    return static_cast<LuaBuffer*>(luaL_checkudata(L, idx, kBufferMetatable));
}

LuaBuffer* PushNewBuffer(lua_State* L) {
    RegisterBufferType(L);
    // The object is constructed before it gets its metatable, so __gc cannot meet uninitialized
    // fields.
    auto* b = new (lua_newuserdatauv(L, sizeof(LuaBuffer), 0)) LuaBuffer{};
    luaL_setmetatable(L, kBufferMetatable);
    return b;
}

}  // namespace Orvane::Pb

extern "C" int luaopen_pb_buffer(lua_State* L) {
    using namespace Orvane::Pb;
    RegisterBufferType(L);
    luaL_newlib(L, kMethods);
    lua_pushcfunction(L, BufferNew);
    lua_setfield(L, -2, "new");
    lua_pushcfunction(L, BufferFromHex);
    lua_setfield(L, -2, "fromhex");
    SetConstructorCall(L, BufferNew);
    return 1;
}
