#pragma once
// The script binder: turns the reflection registry into the `Host` table of a Lua state.
//
// Every registered type with a script path is reachable as `Host.<Namespace>.<Name>`
// (`Host.Engine.Vector3`, `Host.Networks.VbTcpNetwork`, `Host.ByteBuffer`), built when the state
// is opened. Types, namespaces and members registered later (new types, Registry::Extend,
// AddNativeMethod) are looked up in the registry the first time a script reads a name that is
// missing (fields and properties added later reach only types that had some before). Each type
// gets one metatable, built on first use from its description: methods with overloads
// chosen by argument count and Lua types, fields and properties through __index/__newindex
// (assigning a read-only one raises "<Type>.<member> is read-only"; unknown names read as nil and
// raise when assigned), and the members of its base types flattened into the same per-type
// lookup (a derived member hides a base one). The type table holds the static methods, static
// fields and properties, enum values (as integers), and calling it runs the constructors.
//
// Values cross as: nil, booleans, integers (64-bit, exact) and floats, strings (byte arrays too),
// tables as lists, functions as host callbacks (each holds a registry reference that is released
// when its last copy dies; at the next Tick when that happens off the main thread or during a
// call into Lua), and userdata:
//   - engine objects: one userdata per object (usable as a table key), a weak handle: once the
//     object is freed it reads as null for `IsNull(x)` / `x:IsNull()`, and using it raises
//     "<Type>.<member>: object has been destroyed";
//   - host classes that scripts construct (ByteBuffer, VbTcpNetwork, ...): owned by their
//     userdata, freed by __gc, or at once by __close (`local b <close> = Host.ByteBuffer()`);
//   - value types (vectors, quaternion, colour, rectangle): a userdata holding a copy, with
//     their registered operators as __add/__sub/__mul/__div/__unm/__eq and ToString as __tostring.
//
// Every Behaviour also has `StartCoroutine(fn, ...)` and `StopCoroutine(handle)`: fn runs as a Lua
// coroutine driven by the frame loop; it yields nil (one frame), a number or a WaitForSeconds
// (seconds of scaled time), a WaitForSecondsRealtime, or anything with IsDone / isDone (web
// requests, bundle loads, task handles); it ends with the behaviour's object.
//
// Members with one signature whose parameters are primitives (bool, numbers, enums, strings), and
// fields and properties, read their arguments straight off the Lua stack and push their results
// without building Values; conversions and messages are those of the general path.
//
// A host exception inside a bound call becomes a Lua error with the host's message (raised only
// after the catch block has been left). A Lua error inside a host callback becomes an
// Engine::ScriptError carrying the message and the Lua traceback (script/bind/ScriptError.h).
// Host callbacks run on a Lua thread of the state kept for them (so a callback's traceback
// starts at the callback, and `coroutine.running()` inside one is not the main thread).
//
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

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

/// One parameter of a native member as `--api` and the editor stubs show it; `type` is in the
/// editors' notation ("string", "table?", "fun(id: integer)").
struct NativeParam {
    std::string name;
    std::string type;
};
/// One form of a native member's call: its parameters and result ("" for none).
struct NativeForm {
    std::vector<NativeParam> params;
    std::string result;
};

/// A member that needs the raw Lua state (takes or returns script tables or functions), added to a
/// registered type's script surface under `name`. Instance methods get the receiver at index 1.
/// typePath is the script path without "Host." (e.g. "Orvane.LuaManager"). States opened
/// afterwards have it from the start; open ones find it on first use (a name they already
/// resolved keeps its old meaning). `forms` describe its calls for `--api` and the stubs.
void AddNativeMethod(std::string typePath, std::string name, lua_CFunction fn, bool isStatic,
                     std::vector<NativeForm> forms = {});

/// A native member as the binder keeps it (for listings).
struct NativeMethodInfo {
    std::string name;
    bool isStatic = false;
    std::vector<NativeForm> forms;
};
/// The native members added to the type at script path `typePath` (without "Host."), in the
/// order they were added.
std::vector<NativeMethodInfo> NativeMethodsOf(const std::string& typePath);

/// Instance members every value of `type` has beside its registered and native ones:
/// "IsNull", and for behaviours "StartCoroutine" and "StopCoroutine".
std::vector<NativeMethodInfo> BuiltInMembersOf(const Engine::TypeInfo& type);

/// The names scripts reach, read from the tables the binder builds in `L` (OpenHost first):
/// on values of `type` (instance = true) or on its type table (statics, enum values, nested
/// types). Sorted.
std::vector<std::string> ReachableNames(lua_State* L, const Engine::TypeInfo& type, bool instance);

/// Pushes a host object with its registered type (engine objects keep one userdata per object; null
/// or destroyed pushes nil).
void PushObject(lua_State* L, Engine::Object* object);

/// The number of registry references the binder holds in `L` for host callbacks made from script
/// functions and for running script tasks (released ones that wait for the next Tick still count).
std::size_t LiveCallbackRefs(lua_State* L);

/// True while host code is running script code of `L` through the binder (a host callback
/// made from a script function, or a step of a script task): closing the state then would
/// pull it from under that code.
bool InScriptCall(lua_State* L);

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
