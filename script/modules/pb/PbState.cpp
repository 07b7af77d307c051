#include "script/modules/pb/PbState.h"

#include <new>

namespace Orvane::Pb {

namespace {

// Registry key of the current state object.
const char kCurrentStateKey = 0;

// Releases what the state holds but leaves the object valid (and empty), so a state
// resurrected by another finalizer is refused instead of read after destruction.
int StateGc(lua_State* L) {
    auto* state = static_cast<State*>(luaL_checkudata(L, 1, kStateMetatable));
    // Lua frees the userdata without running ~State, so a member that owns memory has to be
    // released by hand here.
    FreeBuffer(L, state->scratch);
    state->db.reset();
    return 0;
}

// Builds the State in the userdata's memory; false when out of memory.
bool ConstructState(void* memory) noexcept {
    try {
        new (memory) State{std::make_unique<TypeDb>(), Options{}, 0, ByteBuffer{}};
        return true;
    } catch (...) {
        return false;
    }
}

// state:setdefault() -> the state in use before: makes this state the one its Lua state uses
// (as pb.state(state)). A type database is never shared between Lua states.
int StateSetDefault(lua_State* L);

}  // namespace

void RegisterStateType(lua_State* L) {
    if (luaL_newmetatable(L, kStateMetatable)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, StateSetDefault);
        lua_setfield(L, -2, "setdefault");
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
}

namespace {

int StateSetDefault(lua_State* L) {
    CheckState(L, 1);
    lua_settop(L, 1);
    PushCurrentStateOrNil(L);
    InstallState(L, 1);
    return 1;
}

}  // namespace

State* PushCurrentState(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey) == LUA_TUSERDATA)
        return static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    RegisterStateType(L);
    void* memory = lua_newuserdatauv(L, sizeof(State), kSlotCount);
    // The tables come before the C++ object because these calls can raise, and the metatable after
    // it, so StateGc never runs on unconstructed memory.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        lua_newtable(L);
        lua_setiuservalue(L, -2, slot);
    }
    if (!ConstructState(memory)) luaL_error(L, "not enough memory");
    auto* state = static_cast<State*>(memory);
    luaL_setmetatable(L, kStateMetatable);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey);
    return state;
}

void PushCurrentStateOrNil(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// A nil removes the registry entry, so the next PushCurrentState builds a fresh state.
void InstallState(lua_State* L, int idx) {
    lua_pushvalue(L, idx);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCurrentStateKey);
}

State* CheckState(lua_State* L, int idx) {
    auto* state = static_cast<State*>(luaL_checkudata(L, idx, kStateMetatable));
    if (!state->db) luaL_error(L, "pb.state has been released");
    return state;
}

void PushSlot(lua_State* L, int stateIdx, Slot slot) {
    lua_getiuservalue(L, stateIdx, slot);
}

void ResetSlot(lua_State* L, int stateIdx, Slot slot) {
    // A relative index such as -1 would name the new table once it is pushed.
    stateIdx = lua_absindex(L, stateIdx);
    lua_newtable(L);
    lua_setiuservalue(L, stateIdx, slot);
}

void ResetDefaultCaches(lua_State* L, int stateIdx) {
    ResetSlot(L, stateIdx, kDefaultsCache);
    ResetSlot(L, stateIdx, kMetatableCache);
}

Int64Mode CurrentInt64Mode(lua_State* L) {
    const Int64Mode mode = PushCurrentState(L)->options.int64Mode;
    lua_pop(L, 1);
    return mode;
}

void CheckNotBusy(lua_State* L, const State* state) {
    if (state->busy > 0) luaL_error(L, "pb: the type database cannot change during encode or decode");
}

}  // namespace Orvane::Pb
