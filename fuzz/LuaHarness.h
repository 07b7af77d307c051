#pragma once
// For fuzz targets that drive a Lua module through a script: a fresh state per input with
// the standard libraries and the module, the script run with the input as its argument.
// A script that raises is a finding (the scripts catch what the module may refuse).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Fuzz {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

inline void RunLuaCheck(lua_CFunction open, const char* name, const char* script, const std::uint8_t* data,
                        std::size_t size) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    luaL_requiref(L, name, open, 0);
    lua_pop(L, 1);
    if (luaL_loadstring(L, script) != LUA_OK) __builtin_trap();
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        std::fprintf(stderr, "check failed: %s\n", lua_tostring(L, -1));
        __builtin_trap();
    }
}

}  // namespace Fuzz
