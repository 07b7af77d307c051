/*
 * Copies a vessel's parallel name and value lists into a script table, checking both arguments
 * before the first store.
 */
#include "script/LuaVessel.h"

#include "script/bind/Binder.h"

namespace Orvane {

int LuaVesselInject(lua_State* L) {
    LuaVessel* vessel = Bind::ToObject<LuaVessel>(L, 1);
    if (!vessel) return luaL_argerror(L, 1, "LuaVessel expected");
    luaL_checktype(L, 2, LUA_TTABLE);
    const std::size_t count = vessel->values.size();
    if (vessel->names.size() < count)
        return luaL_error(L, "Inject: %d names for %d values", static_cast<int>(vessel->names.size()),
                          static_cast<int>(count));
    // The count is fixed at the start, so values appended during the loop are not stored.
    for (std::size_t i = 0; i < count; ++i) {
        // A script __newindex may change or destroy the vessel between two stores.
        vessel = Bind::ToObject<LuaVessel>(L, 1);
        if (!vessel || i >= vessel->values.size() || i >= vessel->names.size()) break;
        // This reference is used only before the store, which may invalidate it; Lua keeps its own
        // copy of the text.
        const std::string& name = vessel->names[i];
        lua_pushlstring(L, name.data(), name.size());
        Bind::PushObject(L, vessel->values[i].Get());
        lua_settable(L, 2);
    }
    return 0;
}

}  // namespace Orvane
