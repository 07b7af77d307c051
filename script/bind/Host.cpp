// OpenHost, Tick, CloseHost, the native member list and the global IsNull.
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"
#include "script/bind/Binder.h"

namespace Orvane::Bind {

namespace detail {

namespace {

// Key of the State userdata in the registry.
const char kStateKey = 0;

// Native members by type path, one table for the whole process, so a method added here is seen by
// every Lua state. The mutex guards byType; AddNativeMethod and NativeMembersOf hold it around
// each access.
struct NativeTable {
    std::mutex mutex;
    std::map<std::string, std::vector<NativeMember>, std::less<>> byType;
};

NativeTable& Natives() {
    // Built on the first call, so static initialisers elsewhere can register methods whatever
    // order they run in.
    static NativeTable table;
    return table;
}

// Runs when Lua collects the State, after CloseHost or at lua_close. A ScriptFunction can outlive
// the State through its share of HostShared, so the pointers are cleared first: Enter then raises
// instead of using a dead thread, and Release stops touching the registry.
int StateGc(lua_State* L) {
    auto* state = static_cast<State*>(lua_touserdata(L, 1));
    if (state->shared) {
        state->shared->L = nullptr;
        state->shared->state = nullptr;
        state->shared->callThread = nullptr;
    }
    // Lua frees only the raw block; the object built there by placement new needs its destructor
    // called by hand.
    state->~State();
    return 0;
}

// IsNull(x): nil, a destroyed engine object or a closed host object.
int GlobalIsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    const Handle* h = ToHandle(L, 1);
    // A value for which ToHandle gives no handle stays false, so only nil, a missing argument or a
    // dead handle counts as null.
    bool isNull = false;
    if (h) isNull = h->closed || h->value.IsNil();
    lua_pushboolean(L, isNull);
    return 1;
}

/// The table at `path` below the table on top of the stack (created as needed); leaves it on top.
void PushNamespace(lua_State* L, int host, const std::vector<std::string>& parts) {
    // The walk starts on a copy of the host table and swaps it for the child at each step, so
    // exactly one table is added to the stack. With no parts that is the host table itself.
    lua_pushvalue(L, host);
    std::string path;
    for (const std::string& part : parts) {
        if (!path.empty()) path += '.';
        path += part;
        lua_pushlstring(L, part.data(), part.size());
        // A raw read, so a missing name does not run the namespace's __index and have the registry
        // create the entry midway.
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            // The child gets its full path so far: for parts A, B the tables are given "A" and
            // then "A.B", which late lookups extend with the missing key.
            SetNamespaceLookup(L, -1, path);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
    }
}

// Empty segments are dropped: "A..B" gives A and B, "A." gives A, and an empty path gives an empty
// list.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::size_t end = dot == std::string::npos ? path.size() : dot;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

// The address of kStateKey is the registry key. When nothing is stored there the lookup yields
// nil, and lua_touserdata turns that into null.
State* FindState(lua_State* L) noexcept {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kStateKey);
    auto* state = static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

State& GetState(lua_State* L) {
    State* state = FindState(L);
    // luaL_error does not return, so the dereference below is reached only with a state.
    if (!state) luaL_error(L, "the host binder is not open in this Lua state");
    return *state;
}

// Returns a copy made under the lock, so callers can walk it while other members are being added.
std::vector<NativeMember> NativeMembersOf(const std::string& typePath) {
    NativeTable& natives = Natives();
    std::lock_guard lock(natives.mutex);
    const auto it = natives.byType.find(typePath);
    return it == natives.byType.end() ? std::vector<NativeMember>{} : it->second;
}

// Pops the value on top of `from` and stores it in the registry, which all coroutines of a state
// share.
int HostShared::Ref(lua_State* from) {
    const int ref = luaL_ref(from, LUA_REGISTRYINDEX);
    liveRefs.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

void HostShared::Release(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    // The registry is touched at once only while the state is open, no callback is running and
    // this is the main thread. Otherwise the reference is queued, and stays counted in liveRefs
    // until Flush.
    if (L && callbackDepth == 0 && std::this_thread::get_id() == mainThread) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        liveRefs.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard lock(mutex);
    pendingUnrefs.push_back(ref);
}

void HostShared::Flush() {
    std::vector<int> refs;
    {
        std::lock_guard lock(mutex);
        // Takes the whole queue under the lock and frees it outside, so a Release on another
        // thread waits only for the swap.
        refs.swap(pendingUnrefs);
    }
    if (!L) return;
    for (int ref : refs) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        liveRefs.fetch_sub(1, std::memory_order_relaxed);
    }
}

}  // namespace detail

void OpenHost(lua_State* L) {
    using namespace detail;
    if (FindState(L)) return;
    auto* state = static_cast<State*>(lua_newuserdatauv(L, sizeof(State), 0));
    new (state) State();
    lua_newtable(L);
    lua_pushcfunction(L, StateGc);
    // __gc must be in the metatable before lua_setmetatable, because Lua marks an object for
    // finalisation only if the field exists at that moment.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kStateKey);

    state->L = L;
    state->shared = std::make_shared<HostShared>();
    state->shared->L = L;
    // The thread that opens the host becomes the main thread: the only one on which Enter lets
    // script functions be called.
    state->shared->mainThread = std::this_thread::get_id();
    state->shared->mainMarker = ThreadMarker();
    state->shared->state = state;

    // Host callbacks run on their own Lua thread, the traceback handler at its slot 1.
    lua_State* callThread = lua_newthread(L);
    // The registry reference keeps the thread from being collected while callThread points to it.
    state->callThreadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    PushTracebackHandler(callThread);
    state->shared->callThread = callThread;

    // Engine objects keep one userdata each while scripts hold it.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    state->objectsRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    const int host = lua_gettop(L);
    SetNamespaceLookup(L, host, "");
    for (const Engine::TypeInfo* type : Engine::Registry::Instance().All()) {
        const std::string& path = type->scriptPath();
        if (path.empty()) continue;
        std::vector<std::string> parts = SplitPath(path);
        // "Host.A.B" becomes A, B: the leaf is B and the table is stored in namespace A. A path of
        // just "Host" leaves no parts and is skipped.
        if (!parts.empty() && parts.front() == "Host") parts.erase(parts.begin());
        if (parts.empty()) continue;
        const std::string leaf = parts.back();
        parts.pop_back();
        PushNamespace(L, host, parts);
        // A type table may already stand here as the namespace of nested types: keep it and
        // let the type's own statics go on top of it.
        PushTypeTable(*state, L, *type);
        lua_pushlstring(L, leaf.data(), leaf.size());
        // Stack: namespace, type table, key. The raw read replaces the key with the old entry, or
        // with nil if there is none.
        lua_rawget(L, -3);
        if (lua_istable(L, -1)) {
            // Move the nested entries into the type table.
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                // lua_next needs its key again for the next step, so a copy of the key goes below
                // the value and the raw set into the type table uses up only that copy.
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            }
        }
        lua_pop(L, 1);
        lua_pushlstring(L, leaf.data(), leaf.size());
        // Puts the key below the type table, the order lua_rawset expects. The pop after it drops
        // the namespace, so each round ends with only the host table left.
        lua_insert(L, -2);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_setglobal(L, "Host");

    lua_pushcfunction(L, GlobalIsNull);
    lua_setglobal(L, "IsNull");
}

// References queued by Release are freed here, so the host has to call this regularly, on the main
// thread.
void Tick(lua_State* L) {
    if (detail::State* state = detail::FindState(L)) state->shared->Flush();
}

void CloseHost(lua_State* L) {
    detail::State* state = detail::FindState(L);
    if (!state) return;
    // Must come before L is cleared: with a null L, Flush discards the queue without freeing the
    // references.
    state->shared->Flush();
    state->shared->L = nullptr;
    state->shared->state = nullptr;
    state->shared->callThread = nullptr;
    luaL_unref(L, LUA_REGISTRYINDEX, state->callThreadRef);
    state->callThreadRef = LUA_NOREF;
    for (const auto& [type, ref] : state->metatables) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    state->metatables.clear();
    // Drops the anchor: FindState now gives null, a later OpenHost starts afresh, and the old
    // State is destroyed when Lua collects it.
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::kStateKey);
}

void AddNativeMethod(std::string typePath, std::string name, lua_CFunction fn, bool isStatic,
                     std::vector<NativeForm> forms) {
    detail::NativeTable& natives = detail::Natives();
    std::lock_guard lock(natives.mutex);
    auto& list = natives.byType[std::move(typePath)];
    for (detail::NativeMember& m : list) {
        // The same name and static flag replaces the earlier entry in place; a static and an
        // instance member may share a name.
        if (m.name == name && m.isStatic == isStatic) {
            m.fn = fn;
            m.forms = std::move(forms);
            return;
        }
    }
    list.push_back(detail::NativeMember{std::move(name), fn, isStatic, std::move(forms)});
}

std::vector<NativeMethodInfo> NativeMethodsOf(const std::string& typePath) {
    std::vector<NativeMethodInfo> out;
    // The list is a private copy, so moving out of its members leaves the shared table intact.
    for (detail::NativeMember& m : detail::NativeMembersOf(typePath))
        out.push_back(NativeMethodInfo{std::move(m.name), m.isStatic, std::move(m.forms)});
    return out;
}

// Pushes exactly one value in every case: nil for a null object or a state without an open host.
void PushObject(lua_State* L, Engine::Object* object) {
    detail::State* state = detail::FindState(L);
    if (!state || !object) {
        lua_pushnil(L);
        return;
    }
    detail::PushEngineObject(*state, L, object);
}

bool InScriptCall(lua_State* L) {
    detail::State* state = detail::FindState(L);
    // callbackDepth is raised around the lua_pcall in ScriptFunction::Invoke, so this is true
    // while a host callback is running script code.
    return state && state->shared->callbackDepth > 0;
}

// Includes references that wait in the queue, so the count can drop only after the next Tick.
std::size_t LiveCallbackRefs(lua_State* L) {
    detail::State* state = detail::FindState(L);
    if (!state) return 0;
    return static_cast<std::size_t>(state->shared->liveRefs.load());
}

namespace detail {

Engine::Object* ToAnyObject(lua_State* L, int index) {
    const Handle* h = ToHandle(L, index);
    return h ? h->value.ObjectOrNull() : nullptr;
}

}  // namespace detail

}  // namespace Orvane::Bind
