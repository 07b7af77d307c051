#pragma once
// Annotation stubs of the script surface for Lua editors (the LuaLS annotation format):
// `orvane --api=luals` writes them.
//
// One Lua file (loadable by Lua itself) declaring:
//   - `Host` and every registered type with a script path: a ---@class per type (with its
//     base); instance fields and properties as ---@field; a function stub per method with
//     ---@param/---@return (further overloads as ---@overload); the constructors as
//     ---@overload of the type table's call; static fields and properties as typed
//     assignments on the type table and static methods as `function T.f()`; enums as ---@enum
//     tables, and enum-typed members typed by their enum;
//   - the members the binder adds: native members with their described forms, `IsNull` on
//     every class root and as a global, StartCoroutine / StopCoroutine on behaviours;
//   - results that may be nil (engine objects, host objects, functions, optional values)
//     marked nullable; callbacks as `fun(name: type, ...)` with the parameter names given by
//     DescribeListener (see below), else a1, a2, ...;
//   - the native modules `rapidjson` and `pb` (with pb.slice, pb.buffer, pb.conv, pb.io), the
//     environment handle of LuaManager:GetLuaEnv(), and the `GameMain` contract that the host
//     calls.
#include <string>
#include <vector>

namespace Engine {
class Registry;
}

namespace Orvane::Bind {

std::string WriteLuaLsStubs(const Engine::Registry& registry);

/// Names the parameters of a callback in the stubs: the callback-typed field or property
/// `member` of the type at script path `typePath` (without "Host."), or the callback-typed
/// parameter `param` of its method `member`.
void DescribeListener(const std::string& typePath, const std::string& member, std::vector<std::string> paramNames,
                      const std::string& param = "");

/// The module functions the stubs declare for a native module ("rapidjson", "pb", "pb.slice",
/// ...), sorted; empty for any other name.
std::vector<std::string> StubbedModuleFunctions(const std::string& module);

}  // namespace Orvane::Bind
