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
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "script/bind/Binder.h"

namespace Orvane::Bind::detail {

inline constexpr std::uint64_t kHandleMagic = 0x4f7276616e654844ULL;

/// The block of every userdata the binder pushes for a host value: an engine object (Value
/// holding a weak Ref), a host-class instance or a copy of a struct (Value holding the box).
struct Handle {
    std::uint64_t magic = kHandleMagic;
    const Engine::TypeInfo* type = nullptr;  // the value's registered (dynamic) type
    Engine::Value value;
    bool closed = false;  // a host object released early through __close
    int busy = 0;         // bound calls running on this value (a __close meanwhile waits for them)
};

/// Marks a handle busy for the length of a bound call on it; drops the value of a handle that
/// was closed meanwhile when the last call ends.
class BusyScope {
public:
    explicit BusyScope(Handle& h) noexcept : h_(h) { ++h_.busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() {
        if (--h_.busy == 0 && h_.closed) h_.value = Engine::Value();
    }

private:
    Handle& h_;
};

/// The binder's handle at `index`, or null for any other value. Never raises.
Handle* ToHandle(lua_State* L, int index) noexcept;

/// An address unique to the calling thread: a main-thread check without a system call.
inline const void* ThreadMarker() noexcept {
    static thread_local const char marker = 0;
    return &marker;
}

/// The part of a state's binder data that host callbacks share and may outlive the state.
struct HostShared {
    lua_State* L = nullptr;  // the main state; null once closed
    std::thread::id mainThread;
    const void* mainMarker = nullptr;  // ThreadMarker() of the main thread
    int callbackDepth = 0;  // host-to-script calls in progress
    // The Lua thread that host callbacks run on: its stack slot 1 holds the traceback handler,
    // so a call that is not nested in another needs no stack bookkeeping.
    lua_State* callThread = nullptr;
    int callThreadDepth = 0;  // host callbacks in progress on callThread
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
    bool unary = false;  // __unm: Lua passes the operand twice
    bool equality = false;  // __eq: no fitting overload reads as false
    bool returnsNothing = false;  // every overload returns void
    const Engine::MethodOverload* single = nullptr;  // the only overload, called without resolution
    bool direct = false;  // single has a direct (primitive) form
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
    int callThreadRef = LUA_NOREF;      // anchors shared->callThread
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

/// Pushes `size` bytes at `data`, followed by a NUL. lua_pushstring looks the pointer up in
/// Lua's string cache first: a string passed again from the same buffer (a callback fed from
/// one std::string) skips hashing and interning.
inline void PushCString(lua_State* L, const char* data, std::size_t size) {
    if (size <= 32) {  // short: look for a NUL here rather than ask Lua for the length
        bool nul = false;
        for (std::size_t i = 0; i < size; ++i) nul |= data[i] == '\0';
        if (nul) lua_pushlstring(L, data, size);
        else lua_pushstring(L, data);
        return;
    }
    lua_pushstring(L, data);
    if (lua_rawlen(L, -1) != size) [[unlikely]] {  // an embedded NUL cut it short
        lua_pop(L, 1);
        lua_pushlstring(L, data, size);
    }
}

/// Pushes what it is given onto L's stack (results of direct member calls, arguments of calls
/// into Lua).
class LuaPushSink final : public Engine::ArgumentSink {
public:
    LuaPushSink(State& state, lua_State* L) noexcept : state_(state), L_(L) {}
    void Add(const Engine::Value& value) override { PushValue(state_, L_, value); }
    void AddBool(bool value) override { lua_pushboolean(L_, value); }
    void AddInt(std::int64_t value) override { lua_pushinteger(L_, static_cast<lua_Integer>(value)); }
    void AddFloat(double value) override { lua_pushnumber(L_, static_cast<lua_Number>(value)); }
    void AddString(std::string_view value) override { lua_pushlstring(L_, value.data(), value.size()); }
    void AddCString(const char* data, std::size_t size) override { PushCString(L_, data, size); }

private:
    State& state_;
    lua_State* L_;
};

/// The Lua values from stack index `first` on as the arguments of a direct member call.
class LuaStackArgs final : public Engine::ArgumentSource {
public:
    LuaStackArgs(State& state, lua_State* L, int first) noexcept : state_(state), L_(L), first_(first) {}
    bool TryBool(std::size_t index, bool& out) override {
        const int i = At(index);
        if (lua_type(L_, i) != LUA_TBOOLEAN) return false;
        out = lua_toboolean(L_, i) != 0;
        return true;
    }
    bool TryInt(std::size_t index, std::int64_t& out) override {
        const int i = At(index);
        if (lua_type(L_, i) != LUA_TNUMBER) return false;  // strings are not numbers here
        int ok = 0;
        out = static_cast<std::int64_t>(lua_tointegerx(L_, i, &ok));
        return ok != 0;
    }
    bool TryFloat(std::size_t index, double& out) override {
        const int i = At(index);
        if (lua_type(L_, i) != LUA_TNUMBER) return false;
        out = static_cast<double>(lua_tonumber(L_, i));
        return true;
    }
    bool TryString(std::size_t index, std::string_view& out) override {
        const int i = At(index);
        if (lua_type(L_, i) != LUA_TSTRING) return false;  // numbers are not strings here
        std::size_t len = 0;
        const char* s = lua_tolstring(L_, i, &len);
        out = std::string_view(s, len);
        return true;
    }
    Engine::Value Get(std::size_t index) override { return ToValue(state_, L_, At(index)); }

private:
    int At(std::size_t index) const noexcept { return first_ + static_cast<int>(index); }
    State& state_;
    lua_State* L_;
    int first_;
};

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

/// Makes the table at `table` a namespace that looks names missing from it up in the registry
/// (types and namespaces registered later); relativePath is its path below Host ("" for Host).
void SetNamespaceLookup(lua_State* L, int table, const std::string& relativePath);
/// Looks the type or namespace at relativePath up in the registry; when there is one, stores
/// its table in the table at `table` under the last part of the path, pushes it and returns
/// true.
bool PushLateEntry(State& state, lua_State* L, int table, const std::string& relativePath);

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
    std::vector<NativeForm> forms;  // for listings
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
