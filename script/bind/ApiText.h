#pragma once
// The text `orvane --api` prints: every registered type with its constructors, fields,
// properties, methods, statics and enum values (the reflection registry's listing), plus the
// members the binder adds to each type with a script path: native members ("native method
// DoFile(path: string) -> table?") and the built-in ones (IsNull, and StartCoroutine /
// StopCoroutine on behaviours).
#include <string>

namespace Engine {
class Registry;
}

namespace Orvane::Bind {

std::string WriteScriptApi(const Engine::Registry& registry);

/// "(name: type, ...) -> result" (no arrow without a result).
struct NativeForm;
std::string FormText(const NativeForm& form);

}  // namespace Orvane::Bind
