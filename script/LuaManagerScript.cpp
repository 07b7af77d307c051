#include "script/LuaManagerScript.h"

#include <exception>
#include <string>
#include <string_view>

#include "script/LuaManager.h"
#include "script/bind/Binder.h"

namespace Orvane {

namespace {

enum class ChunkResult { Loaded, Missing, Failed };

// Asks CustomLoader for the module `name`. Loaded: pushes the loaded chunk and its file path.
// Missing: pushes the searcher's "not here" message. Failed: pushes the error message.
// Every host object of the search lives in this frame only, so callers may raise a Lua error
// afterwards.
ChunkResult LoadModuleChunk(lua_State* L, std::string_view name) {
    try {
        std::string path(name);
        const auto bytes = LuaManager::CustomLoader(path);
        if (!bytes) {
            const std::string message = "\n\tno script '" + path + "' in the script bundles";
            lua_pushlstring(L, message.data(), message.size());
            return ChunkResult::Missing;
        }
        const std::string chunkName = "@" + path;
        if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunkName.c_str(),
                             nullptr) != LUA_OK)
            return ChunkResult::Failed;
        lua_pushlstring(L, path.data(), path.size());
        return ChunkResult::Loaded;
    } catch (const std::exception& error) {
        lua_pushstring(L, error.what());
        return ChunkResult::Failed;
    }
}

// Replaces the table on top with the value at the dotted `path` inside it (nil when a step
// is missing or not a table). Reads go through metamethods.
void Walk(lua_State* L, const char* path, std::size_t length) {
    std::size_t start = 0;
    while (true) {
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        std::size_t end = start;
        while (end < length && path[end] != '.') ++end;
        lua_pushlstring(L, path + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (end >= length) return;
        start = end + 1;
    }
}

LuaManager& Receiver(lua_State* L) {
    LuaManager* self = Bind::ToObject<LuaManager>(L, 1);
    if (!self) luaL_argerror(L, 1, "LuaManager expected");
    return *self;
}

// DoFile(path) -> table | nil; load and run errors reach the caller.
int NativeDoFile(lua_State* L) {
    Receiver(L);
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, 2, &length);
    lua_settop(L, 2);
    switch (LoadModuleChunk(L, std::string_view(name, length))) {
        case ChunkResult::Missing:
            lua_pushnil(L);
            return 1;
        case ChunkResult::Failed:
            return lua_error(L);
        case ChunkResult::Loaded:
            break;
    }
    lua_pop(L, 1);  // the file path
    lua_call(L, 0, 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

void PushRequired(lua_State* L, LuaManager& self, const char* path, std::size_t length) {
    const LuaRef result = self.Require(std::string(path, length));
    result.Push(L);
}

// Require(path) -> table | nil.
int NativeRequire(lua_State* L) {
    LuaManager& self = Receiver(L);
    std::size_t length = 0;
    const char* path = luaL_checklstring(L, 2, &length);
    PushRequired(L, self, path, length);
    return 1;
}

// GetGlobalFunction(path) or GetGlobalFunction(tablePath, functionPath) -> function | nil.
int NativeGetGlobalFunction(lua_State* L) {
    Receiver(L);
    std::size_t firstLength = 0;
    const char* first = luaL_checklstring(L, 2, &firstLength);
    const bool twoPaths = !lua_isnoneornil(L, 3);
    std::size_t secondLength = 0;
    const char* second = twoPaths ? luaL_checklstring(L, 3, &secondLength) : nullptr;
    lua_pushglobaltable(L);
    Walk(L, first, firstLength);
    if (twoPaths) Walk(L, second, secondLength);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

// The environment handle's methods (called with the handle as self).
int EnvFullGc(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT);
    return 0;
}

int EnvDoString(lua_State* L) {
    std::size_t length = 0;
    const char* chunk = luaL_checklstring(L, 2, &length);
    const char* chunkName = luaL_optstring(L, 3, "chunk");
    lua_settop(L, 3);
    if (luaL_loadbufferx(L, chunk, length, chunkName, nullptr) != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 3;
}

const char kEnvHandleKey = 0;

// GetLuaEnv() -> the environment's handle: a table with FullGc() and DoString(chunk [, name]).
int NativeGetLuaEnv(lua_State* L) {
    Receiver(L);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kEnvHandleKey) == LUA_TTABLE) return 1;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &EnvFullGc);
    lua_setfield(L, -2, "FullGc");
    lua_pushcfunction(L, &EnvDoString);
    lua_setfield(L, -2, "DoString");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kEnvHandleKey);
    return 1;
}

}  // namespace

int CustomLoaderSearcher(lua_State* L) {
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    switch (LoadModuleChunk(L, std::string_view(name, length))) {
        case ChunkResult::Loaded:
            return 2;
        case ChunkResult::Missing:
            return 1;
        case ChunkResult::Failed:
            break;
    }
    return luaL_error(L, "error loading module '%s' from the script bundles:\n\t%s", name, lua_tostring(L, -1));
}

void AddLuaManagerNativeMethods() {
    const std::string type = "Orvane.LuaManager";
    using Bind::NativeForm;
    using Bind::NativeParam;
    Bind::AddNativeMethod(type, "DoFile", &NativeDoFile, false, {NativeForm{{NativeParam{"path", "string"}}, "table?"}});
    Bind::AddNativeMethod(type, "Require", &NativeRequire, false, {NativeForm{{NativeParam{"path", "string"}}, "table?"}});
    Bind::AddNativeMethod(type, "GetGlobalFunction", &NativeGetGlobalFunction, false,
                          {NativeForm{{NativeParam{"path", "string"}}, "function?"},
                           NativeForm{{NativeParam{"tablePath", "string"}, NativeParam{"functionPath", "string"}}, "function?"}});
    Bind::AddNativeMethod(type, "GetLuaEnv", &NativeGetLuaEnv, false, {NativeForm{{}, "LuaEnvHandle"}});
}

}  // namespace Orvane
