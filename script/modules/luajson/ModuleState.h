#pragma once
// Per-state pieces shared by the functions of the rapidjson module: the upvalues every
// function carries, the null sentinel and the reusable work area.
//
// Lua is built as C, so a Lua error is a longjmp. Each lua_CFunction here therefore checks
// its arguments first, does its C++ work in an inner function that catches everything and
// returns a status, and raises only after every C++ object of that work is gone. Buffers
// that must outlive the inner function live in a Workspace, which sits in a Lua userdata.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/Tape.h"

namespace Orvane::LuaRapidJson {

/// Upvalues of every module function (and of the Document methods).
enum Upvalue : int {
    kWorkspaceUpvalue = 1,  ///< the state's shared Workspace userdata
    kObjectMetaUpvalue,     ///< metatable of tables marked / decoded as JSON objects
    kArrayMetaUpvalue,      ///< metatable of tables marked / decoded as JSON arrays
    kJsonTypeKeyUpvalue,    ///< the string "__jsontype"
    kUpvalueCount = kJsonTypeKeyUpvalue
};

/// Deepest nesting of arrays and objects read from text (decode, load, Document parsing):
/// deeper input is reported as invalid instead of exhausting the C stack.
constexpr unsigned kMaxReadDepth = 1000;

/// json.null: the address of one constant, so it is the same light userdata in every state.
void* NullSentinel();
inline void PushNull(lua_State* L) { lua_pushlightuserdata(L, NullSentinel()); }

/// Per-call scratch memory, reused across calls of one state.
struct Workspace {
    // Output text of encode / stringify.
    TextBuffer out;
    TextWriter writer{out};
    PrettyTextWriter prettyWriter{out};

    // Decoding: a writable copy of the text (parsed in place) and the token tape built from it.
    std::string text;
    Tape tape;

    // Encoding: open containers and the string keys of objects being written in sorted order.
    struct EncodeFrame {
        int kind;
        int table;              // stack index of the table
        lua_Integer next;       // arrays: next index; sorted objects: next key entry
        lua_Integer end;        // arrays: #t; sorted objects: one past the last key entry
        std::size_t keysBegin;  // sorted objects: first key entry
        unsigned written;       // members or elements written so far
    };
    struct SortedKey {
        const char* data;
        std::size_t size;
        int value;  // stack index of the value
    };
    std::vector<EncodeFrame> frames;
    std::vector<SortedKey> keys;

    // Message of a failed operation that needs to be composed in C++.
    std::string message;

    bool inUse = false;

    /// Drops buffers that grew far beyond typical documents.
    void Trim();
};

/// The Workspace for one call, pushed onto the stack. Normally the state's shared one, marked in
/// use until the function returns or raises (the slot is to-be-closed); a fresh one when the
/// shared one is busy (a finalizer running a module function during another call).
Workspace& AcquireWorkspace(lua_State* L);

/// Creates the shared Workspace userdata (with its metatable) and pushes it.
void PushNewSharedWorkspace(lua_State* L);

/// Gives the table at `index` the shared object or array metatable (upvalues).
inline void SetJsonMetatable(lua_State* L, int index, bool array) {
    lua_pushvalue(L, lua_upvalueindex(array ? kArrayMetaUpvalue : kObjectMetaUpvalue));
    lua_setmetatable(L, index < 0 ? index - 1 : index);
}

/// Raises "not enough memory" (a C++ allocation failed).
int RaiseOutOfMemory(lua_State* L);

}  // namespace Orvane::LuaRapidJson
