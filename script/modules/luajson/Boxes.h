#pragma once
// C++ objects owned by Lua full userdata ("boxes"): created with their metatable (whose __gc
// runs the destructor) and looked up by metatable name.
#include <lua.hpp>

#include <memory>
#include <new>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/ModuleState.h"

namespace Orvane::LuaRapidJson {

inline constexpr const char* kDocumentMeta = "rapidjson.Document";
inline constexpr const char* kSchemaDocumentMeta = "rapidjson.SchemaDocument";
inline constexpr const char* kSchemaValidatorMeta = "rapidjson.SchemaValidator";

struct DocumentBox {
    JsonDocument doc;
};

struct SchemaBox {
    JsonDocument source;  // kept for the lifetime of the compiled schema
    std::unique_ptr<SchemaDocument> schema;
};

/// A validator holds its SchemaBox userdata as user value 1; each validate() call runs a fresh
/// RapidJSON validator against it.
struct ValidatorBox {};

namespace detail {
template <typename T>
bool ConstructAt(void* memory) noexcept {
    try {
        new (memory) T();
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace detail

/// Pushes a new userdata holding a default-constructed T with the named metatable (registered
/// by RegisterDocumentTypes). Raises "not enough memory" when T cannot be built.
template <typename T>
T* PushBox(lua_State* L, const char* metatable, int userValues = 0) {
    luaL_getmetatable(L, metatable);
    void* memory = lua_newuserdatauv(L, sizeof(T), userValues);
    if (!detail::ConstructAt<T>(memory)) RaiseOutOfMemory(L);
    lua_rotate(L, -2, 1);  // userdata below its metatable
    lua_setmetatable(L, -2);
    return static_cast<T*>(memory);
}

template <typename T>
int DestroyBox(lua_State* L) {
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

template <typename T>
T& CheckBox(lua_State* L, int arg, const char* metatable) {
    return *static_cast<T*>(luaL_checkudata(L, arg, metatable));
}

/// Fills `doc` from the argument at `arg` as json.Document(value) does: nil or none leaves it
/// null, a string is JSON text, a Document is copied, anything else is read as encode reads it.
/// Raises on invalid input (and may push a workspace slot).
void FillDocumentOrRaise(lua_State* L, int arg, JsonDocument& doc);

}  // namespace Orvane::LuaRapidJson
