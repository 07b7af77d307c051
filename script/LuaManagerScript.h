#pragma once
// The Lua side of LuaManager: the package searcher that asks CustomLoader, and the members
// that take or return script values (DoFile, Require, GetGlobalFunction, GetLuaEnv),
// added to the script surface of Host.Orvane.LuaManager.
#include <lua.hpp>

namespace Orvane {

/// package.searchers entry: searcher(name) -> loader, file path | "\n\tno ..." message.
int CustomLoaderSearcher(lua_State* L);

/// Adds the native members to the binder (once per process; states opened afterwards).
void AddLuaManagerNativeMethods();

}  // namespace Orvane
