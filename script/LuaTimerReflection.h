#pragma once

namespace Engine {
class Registry;
}

/// Adds LuaTimer and LuaTimerAndScale (script paths Host.LuaTimer, Host.LuaTimerAndScale) to the
/// reflection registry.
void RegisterLuaTimerTypes(Engine::Registry& registry);
