#pragma once
// Readable C++ names of types for messages and API listings.
#include <string>
#include <typeinfo>

namespace Engine {

/// The demangled name of `type` ("Engine::Transform"), or the raw typeid name when it
/// cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);

}  // namespace Engine
