#pragma once
// The script binder: turns the reflection registry into the `Host` table of a Lua state.
//
// Every registered type with a script path is reachable as `Host.<Namespace>.<Name>`
// (for example `Host.Engine.Vector3`, `Host.Networks.VbTcpNetwork`, `Host.ByteBuffer`).
// Each type gets one metatable built from its description: methods with overloads chosen by
// argument count and Lua types, fields and properties through __index/__newindex,
// constructors by calling the type table, static members and enum values on the type table,
// and the members of its base types flattened into the same lookup.
//
// Engine objects cross as identity-keeping weak handles (one userdata per object; a freed
// object reads as nil and raises "object has been destroyed" when used); host classes that
// scripts construct are owned by their userdata; value types (vectors, colours, ...) are
// copied into their userdata and have arithmetic and equality metamethods.
//
// Host exceptions inside bound calls become Lua errors carrying the host's message; Lua
// errors inside host callbacks made from script functions become Engine::ScriptError with
// the Lua traceback (script/bind/ScriptError.h).
//
// Main thread only.
#include <cstddef>
#include <string>

#include <lua.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "script/bind/ScriptError.h"

namespace Orvane::Bind {

/// Installs the global `Host` table (every registered type by namespace and name) and the global
/// `IsNull` in `L`. Safe to call once per new state.
void OpenHost(lua_State* L);

/// Per-frame maintenance of the binder for `L` (e.g. releases callback references dropped since the
/// last tick). Main thread only.
void Tick(lua_State* L);

/// Forgets everything the binder keeps for `L` (call before lua_close).
void CloseHost(lua_State* L);

/// A member that needs the raw Lua state (takes or returns script tables or functions), added to a
/// registered type's script surface under `name`. Instance methods get the receiver at index 1.
/// typePath is the script path without "Host." (e.g. "Orvane.LuaManager"). Applies to states
/// opened afterwards.
void AddNativeMethod(std::string typePath, std::string name, lua_CFunction fn, bool isStatic);

/// Pushes a host object with its registered type (engine objects keep one userdata per object; null
/// or destroyed pushes nil).
void PushObject(lua_State* L, Engine::Object* object);

/// The number of script-function references that host callbacks currently hold in `L`
/// (released ones that wait for the next Tick still count).
std::size_t LiveCallbackRefs(lua_State* L);

namespace detail {
/// The live engine object at `index` of any registered type; else null.
Engine::Object* ToAnyObject(lua_State* L, int index);
}  // namespace detail

/// The engine object at `index` when it is alive and is (or derives from) T's registered type; else null.
template <class T>
T* ToObject(lua_State* L, int index) {
    return dynamic_cast<T*>(detail::ToAnyObject(L, index));
}

}  // namespace Orvane::Bind
