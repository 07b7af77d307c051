/*
 * Shortens a demangled type name to what follows its last "::", or keeps it whole.
 */
#include "foundation/MonoSingleton.h"

namespace detail {

std::string SimpleTypeName(const std::type_info& type) {
    std::string name = Engine::DemangledTypeName(type);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace detail
