/*
 * Reads files through C stdio while a Lua userdata owns the open handle. PushFileContents opens
 * the file, gathers its bytes into a string and closes the handle. A null pointer in the userdata
 * means closed, so explicit closing and the finalizer can both run without closing twice.
 */
#include "script/modules/pb/PbFile.h"

#include <cerrno>
#include <cstring>

namespace Orvane::Pb {

namespace {

constexpr const char* kFileMetatable = "pb.File";

int FileGc(lua_State* L) {
    auto* handle = static_cast<std::FILE**>(luaL_checkudata(L, 1, kFileMetatable));
    if (*handle != nullptr) std::fclose(*handle);
    *handle = nullptr;
    return 0;
}

}  // namespace

std::FILE* PushOpenFile(lua_State* L, const char* path, const char* mode) {
    // The userdata and its metatable are set up before fopen, because these calls can raise a Lua
    // error and no file is open yet.
    auto* handle = static_cast<std::FILE**>(lua_newuserdatauv(L, sizeof(std::FILE*), 0));
    *handle = nullptr;
    if (luaL_newmetatable(L, kFileMetatable)) {
        lua_pushcfunction(L, FileGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *handle = std::fopen(path, mode);
    if (*handle == nullptr) {
        // Saved because calls into Lua may overwrite errno before the caller reads it.
        const int error = errno;
        lua_pop(L, 1);
        errno = error;
    }
    return *handle;
}

bool CloseFile(lua_State* L, int idx) {
    auto* handle = static_cast<std::FILE**>(luaL_checkudata(L, idx, kFileMetatable));
    if (*handle == nullptr) return true;
    const bool ok = std::fclose(*handle) == 0;
    *handle = nullptr;
    return ok;
}

bool PushReadAll(lua_State* L, std::FILE* file) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        char* space = luaL_prepbuffer(&b);
        const std::size_t n = std::fread(space, 1, LUAL_BUFFERSIZE, file);
        luaL_addsize(&b, n);
        // A short read means end of file or an error; ferror below tells which.
        if (n < LUAL_BUFFERSIZE) break;
    }
    luaL_pushresult(&b);
    return std::ferror(file) == 0;
}

bool PushFileContents(lua_State* L, const char* path) {
    std::FILE* file = PushOpenFile(L, path, "rb");
    if (file == nullptr) {
        const int error = errno;
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, std::strerror(error));
        return false;
    }
    const int handle = lua_gettop(L);
    if (!PushReadAll(L, file)) {
        const int error = errno;
        CloseFile(L, handle);
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, std::strerror(error));
        return false;
    }
    CloseFile(L, handle);
    // Removes the handle from beneath the string, leaving one result.
    lua_remove(L, handle);
    return true;
}

}  // namespace Orvane::Pb
