#pragma once
// The Vessel that hands its objects to a script table:
//
//   local ui = {}
//   vessel:Inject(ui)        -- ui[names[i]] = values[i] for every value
//
// Inject is a script-only member (it takes a Lua table). A destroyed value is stored as nil.
// With fewer names than values Inject raises "Inject: <n> names for <m> values" and sets
// nothing.
#include <lua.hpp>

#include "script/Vessel.h"

namespace Orvane {

class LuaVessel : public Extension::Vessel {};

/// The script member LuaVessel:Inject(table): receiver at 1, table at 2.
int LuaVesselInject(lua_State* L);

}  // namespace Orvane
