/*
 * Manages the work area that calls in one Lua state share. The Workspace is built inside a Lua
 * userdata: __gc runs its destructor, and __close, run when a call returns or raises, marks it
 * free again and drops oversized buffers. A call made while the shared one is taken gets its own,
 * which only __gc cleans up.
 */
#include "script/modules/luajson/ModuleState.h"

#include <new>

namespace Orvane::LuaRapidJson {

namespace {

const char kNullSentinel = 0;

// Buffers above this are released after the call that grew them.
constexpr std::size_t kKeepBytes = 8u << 20;

int WorkspaceGc(lua_State* L) {
    static_cast<Workspace*>(lua_touserdata(L, 1))->~Workspace();
    return 0;
}

int WorkspaceClose(lua_State* L) {
    auto* ws = static_cast<Workspace*>(lua_touserdata(L, 1));
    ws->inUse = false;
    ws->Trim();
    return 0;
}

template <typename Vector>
void TrimVector(Vector& v) {
    // The limit is in bytes: with 24-byte elements, a capacity above 349525 is released. Swapping
    // with an empty vector frees the memory, where clear() would keep it.
    if (v.capacity() * sizeof(typename Vector::value_type) > kKeepBytes) Vector().swap(v);
}

/// Pushes an empty Workspace userdata (no metatable yet).
Workspace* PushWorkspace(lua_State* L) {
    void* memory = lua_newuserdatauv(L, sizeof(Workspace), 0);
    return new (memory) Workspace();  // constructing empty buffers allocates nothing
}

}  // namespace

void* NullSentinel() { return const_cast<char*>(&kNullSentinel); }

void Workspace::Trim() {
    if (out.GetSize() > kKeepBytes) {
        // Cleared first because ShrinkToFit keeps whatever the buffer still holds.
        out.Clear();
        out.ShrinkToFit();
    }
    if (text.capacity() > kKeepBytes) std::string().swap(text);
    if (message.capacity() > kKeepBytes) std::string().swap(message);
    TrimVector(tape.tokens);
    TrimVector(tape.buildFrames);
    TrimVector(frames);
    TrimVector(keys);
}

Workspace& AcquireWorkspace(lua_State* L) {
    auto* shared = static_cast<Workspace*>(lua_touserdata(L, lua_upvalueindex(kWorkspaceUpvalue)));
    if (!shared->inUse) {
        lua_pushvalue(L, lua_upvalueindex(kWorkspaceUpvalue));
        shared->inUse = true;
        lua_toclose(L, -1);
        return *shared;
    }
    // This stack slot is the only reference to the fresh workspace, so it must stay there while
    // the workspace is used.
    Workspace* fresh = PushWorkspace(L);
    lua_getmetatable(L, lua_upvalueindex(kWorkspaceUpvalue));
    lua_setmetatable(L, -2);
    return *fresh;
}

void PushNewSharedWorkspace(lua_State* L) {
    PushWorkspace(L);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, WorkspaceGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, WorkspaceClose);
    lua_setfield(L, -2, "__close");
    lua_setmetatable(L, -2);
}

int RaiseOutOfMemory(lua_State* L) { return luaL_error(L, "not enough memory"); }

}  // namespace Orvane::LuaRapidJson
