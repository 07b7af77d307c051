#pragma once
// Annotation stubs of the script surface for Lua editors (the LuaLS annotation format):
// `orvane --api=luals` writes them.
#include <string>

namespace Engine {
class Registry;
}

namespace Orvane::Bind {

/// One Lua file declaring `Host` and every registered type with a script path: a ---@class per
/// type (with its base), a ---@field per field, property, static field and static property, a
/// function stub per method with ---@param/---@return (further overloads as ---@overload), the
/// constructors as ---@overload of the type table's call, and enums as tables of integers.
std::string WriteLuaLsStubs(const Engine::Registry& registry);

}  // namespace Orvane::Bind
