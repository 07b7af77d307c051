#pragma once
// Internals shared by the binder's files: the userdata layout of host values, the per-state
// binder data, the member records the dispatch closures point at, and the conversions between
// Lua values and reflection Values. Not for use outside script/bind/.
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace Orvane::Bind::detail {

inline constexpr std::uint64_t kHandleMagic = 0x4f7276616e654844ULL;

/// The block of every userdata the binder pushes for a host value: an engine object (Value
/// holding a weak Ref), a host-class instance or a copy of a struct (Value holding the box).
struct Handle {
    std::uint64_t magic = kHandleMagic;
    const Engine::TypeInfo* type = nullptr;  // the value's registered (dynamic) type
    Engine::Value value;
    bool closed = false;  // a host object released early through __close
};

/// The binder's handle at `index`, or null for any other value. Never raises.
Handle* ToHandle(lua_State* L, int index) noexcept;

/// The part of a state's binder data that host callbacks share and may outlive the state.
struct HostShared {
    lua_State* L = nullptr;  // the main state; null once closed
    std::thread::id mainThread;
    int callbackDepth = 0;  // host-to-script calls in progress
    std::atomic<long> liveRefs{0};
    struct State* state = nullptr;  // valid while L is set

    std::mutex mutex;
    std::vector<int> pendingUnrefs;  // released off the main thread or during a callback

    /// Takes the value on top of L's stack into the registry; counts it.
    int Ref(lua_State* from);
    /// Releases a reference now when that is safe, else at the next Tick.
    void Release(int ref);
    /// Releases the deferred references (main thread).
    void Flush();
};

struct State;

/// What an instance member closure or record dispatches to.
struct MethodRecord {
    State* state = nullptr;
    const Engine::MethodInfo* method = nullptr;
    const Engine::TypeInfo* declaring = nullptr;  // receivers must be of this type
    std::string qualifiedName;                    // "Host.ByteBuffer.WriteInt"
    bool isStatic = false;
    bool isConstructor = false;
    bool unary = false;  // __unm: Lua passes the operand twice
    bool equality = false;  // __eq: no fitting overload reads as false
    bool returnsNothing = false;  // every overload returns void
    const Engine::MethodOverload* single = nullptr;  // the only overload, called without resolution
};

struct MemberRecord {
    State* state = nullptr;
    const Engine::InstanceMemberInfo* instance = nullptr;  // field or property
    const Engine::StaticMemberInfo* statik = nullptr;      // static field or property
    std::string qualifiedName;
};

/// The binder's data for one Lua state; owned by a userdata in the state's registry.
struct State {
    std::shared_ptr<HostShared> shared;
    lua_State* L = nullptr;
    int objectsRef = LUA_NOREF;         // weak-valued table: Object* -> userdata
    int functionMetaRef = LUA_NOREF;    // metatable of host-function holders
    std::unordered_map<const Engine::TypeInfo*, int> metatables;  // registry refs
    std::deque<MethodRecord> methods;
    std::deque<MemberRecord> members;
};

/// The binder data of L (raises a Lua error when OpenHost was not called: use in C functions).
State& GetState(lua_State* L);
/// As GetState, or null.
State* FindState(lua_State* L) noexcept;

// ---- conversions --------------------------------------------------------------------------
/// The Value of the Lua value at `index` (functions become callbacks holding a reference).
/// Raises ReflectionError for values that cannot cross (threads, foreign userdata).
Engine::Value ToValue(State& state, lua_State* L, int index);
/// Pushes `value`; returns 1.
int PushValue(State& state, lua_State* L, const Engine::Value& value);
void PushEngineObject(State& state, lua_State* L, Engine::Object* object);
/// Pushes the metatable of instances of `type`, building it on first use.
void PushMetatable(State& state, lua_State* L, const Engine::TypeInfo& type);
/// A new userdata handle for `value` of `type`, with its metatable, on top of the stack.
Handle* NewHandle(State& state, lua_State* L, const Engine::TypeInfo& type, Engine::Value value);
/// "Host.Engine.Vector3" or the registered name.
std::string LuaTypeName(lua_State* L, int index);

// ---- callbacks ----------------------------------------------------------------------------
/// A Function value that calls the Lua function at `index` through lua_pcall.
Engine::Value MakeScriptFunction(State& state, lua_State* L, int index);
/// Pushes a Lua function that calls a host Function value.
void PushHostFunction(State& state, lua_State* L, const std::shared_ptr<const Engine::Callable>& fn);
/// Pushes the traceback message handler used for every call into Lua.
void PushTracebackHandler(lua_State* L);
/// Turns the error object that the traceback handler left at `index` into a ScriptError.
[[noreturn]] void ThrowScriptError(lua_State* L, int index);

// ---- tables -------------------------------------------------------------------------------
/// Pushes the table scripts see as the type (statics, enum values, constructor call).
void PushTypeTable(State& state, lua_State* L, const Engine::TypeInfo& type);

// ---- script tasks -------------------------------------------------------------------------
/// `behaviour:StartCoroutine(fn, ...)`: runs fn as a frame-stepped task of the behaviour.
int StartScriptTask(lua_State* L);
/// `behaviour:StopCoroutine(handle)`.
int StopScriptTask(lua_State* L);

// ---- native members -----------------------------------------------------------------------
struct NativeMember {
    std::string name;
    lua_CFunction fn = nullptr;
    bool isStatic = false;
};
/// The native members added for the type path (without "Host.").
std::vector<NativeMember> NativeMembersOf(const std::string& typePath);

/// Runs `body` (returning the number of results) and turns a C++ exception into a Lua error
/// after the catch block has been left, so that no C++ object is live when lua_error unwinds.
template <class F>
int Guarded(lua_State* L, F&& body) {
    int results = 0;
    bool failed = false;
    try {
        results = body();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    } catch (...) {
        lua_pushliteral(L, "unknown host error");
        failed = true;
    }
    if (failed) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
        return lua_error(L);
    }
    return results;
}

}  // namespace Orvane::Bind::detail
