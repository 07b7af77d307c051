// luaopen_rapidjson: the module table, its shared metatables and json.object / json.array.
#include "script/modules/luajson/LuaRapidJson.h"

#include <lua.hpp>

#include "script/modules/luajson/ModuleFunctions.h"
#include "script/modules/luajson/ModuleState.h"

#include <rapidjson/rapidjson.h>

namespace Orvane::LuaRapidJson {

namespace {

/// json.object([t]) / json.array([t]): marks `t` (or a new table) and returns it. A table with
/// one of the module's own metatables is switched to the other one; that metatable is shared
/// by every marked and decoded table, so it is never changed itself.
int Mark(lua_State* L, bool array) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    } else {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_settop(L, 1);
    }
    if (lua_getmetatable(L, 1)) {
        const bool own = lua_rawequal(L, -1, lua_upvalueindex(kObjectMetaUpvalue)) ||
                         lua_rawequal(L, -1, lua_upvalueindex(kArrayMetaUpvalue));
        if (!own) {
            lua_pushvalue(L, lua_upvalueindex(kJsonTypeKeyUpvalue));
            lua_pushstring(L, array ? "array" : "object");
            lua_rawset(L, -3);
            lua_settop(L, 1);
            return 1;
        }
        lua_pop(L, 1);
    }
    SetJsonMetatable(L, 1, array);
    return 1;
}

int MarkObject(lua_State* L) { return Mark(L, false); }
int MarkArray(lua_State* L) { return Mark(L, true); }

void PushJsonTypeMetatable(lua_State* L, const char* type) {
    lua_createtable(L, 0, 1);
    lua_pushstring(L, type);
    lua_setfield(L, -2, "__jsontype");
}

const luaL_Reg kFunctions[] = {
    {"encode", Encode},
    {"decode", Decode},
    {"load", Load},
    {"dump", Dump},
    {"object", MarkObject},
    {"array", MarkArray},
    {"Document", NewDocument},
    {"SchemaDocument", NewSchemaDocument},
    {"SchemaValidator", NewSchemaValidator},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace Orvane::LuaRapidJson

extern "C" int luaopen_rapidjson(lua_State* L) {
    using namespace Orvane::LuaRapidJson;
    lua_createtable(L, 0, 12);
    const int first = lua_gettop(L) + 1;
    // The upvalues, in Upvalue order.
    PushNewSharedWorkspace(L);
    PushJsonTypeMetatable(L, "object");
    PushJsonTypeMetatable(L, "array");
    lua_pushliteral(L, "__jsontype");
    RegisterDocumentTypes(L, first);
    luaL_setfuncs(L, kFunctions, kUpvalueCount);

    PushNull(L);
    lua_setfield(L, -2, "null");
    lua_pushliteral(L, "rapidjson");
    lua_setfield(L, -2, "_NAME");
    lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
    lua_setfield(L, -2, "_VERSION");
    return 1;
}
