#pragma once
// The pb module's per-Lua-state object (pb.state()): the type database, the options, and
// Lua tables for hooks and default values kept as the userdata's user values.
#include <lua.hpp>

#include <memory>

#include "script/modules/pb/PbByteBuffer.h"
#include "script/modules/pb/PbSchema.h"

namespace Orvane::Pb {

enum class EnumMode : std::uint8_t { Name, Value };
enum class Int64Mode : std::uint8_t { Number, String, HexString };
enum class DefaultMode : std::uint8_t { Auto, Copy, Metatable, None };

struct Options {
    EnumMode enumMode = EnumMode::Name;
    Int64Mode int64Mode = Int64Mode::Number;
    DefaultMode defaults = DefaultMode::Auto;
    bool decodeDefaultArray = false;
    bool decodeDefaultMessage = false;
    bool encodeDefaultValues = false;
    bool encodeOrder = false;
    bool hooks = false;
    bool encodeHooks = false;
};

/// User values of the state userdata (Lua tables).
enum Slot : int {
    kDecodeHooks = 1,    // lightuserdata(Type*) -> function
    kEncodeHooks,        // lightuserdata(Type*) -> function
    kUserDefaults,       // lightuserdata(Type*) -> table set by pb.defaults; "*map"/"*array" -> metatable
    kDefaultsCache,      // lightuserdata(Type*) -> defaults table built from the schema
    kMetatableCache,     // lightuserdata(Type*) -> {__index = defaults} for use_default_metatable
    kFieldNames,         // Field::nameSlot -> the field's name (made once, not per message)
    kSlotCount = kFieldNames,
};

/// Lives in a full userdata named "pb.State".
struct State {
    std::unique_ptr<TypeDb> db;
    Options options;
    int busy = 0;          // encode/decode calls running on this state
    ByteBuffer scratch;    // reused output of pb.encode when not nested
};

inline constexpr const char* kStateMetatable = "pb.State";

/// Creates the "pb.State" metatable (once per Lua state).
void RegisterStateType(lua_State* L);
/// Pushes the current state object, creating it when there is none; returns it.
State* PushCurrentState(lua_State* L);
/// Pushes the current state object or nil.
void PushCurrentStateOrNil(lua_State* L);
/// Makes the value at `idx` (a state object or nil) the current state.
void InstallState(lua_State* L, int idx);
State* CheckState(lua_State* L, int idx);
/// Pushes user value `slot` of the state object at `idx`.
void PushSlot(lua_State* L, int stateIdx, Slot slot);
/// Replaces user value `slot` with a new empty table.
void ResetSlot(lua_State* L, int stateIdx, Slot slot);
/// The int64 option of the current state (creating it when there is none).
Int64Mode CurrentInt64Mode(lua_State* L);
/// Forgets defaults built from the schema (after loads, clears and option changes).
void ResetDefaultCaches(lua_State* L, int stateIdx);
/// Raises when an encode or decode on this state is running (from a hook): the type
/// database may not change under it.
void CheckNotBusy(lua_State* L, const State* state);

}  // namespace Orvane::Pb
