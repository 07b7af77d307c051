#pragma once
// Registering a behaviour type the usual way: its C++ name, its script path under Host,
// Behaviour as its base and the factory templates and scripts add it with.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

/// Adds behaviour `T` as `ns::name` with script path `Host.ns.name` (`name` and `Host.name`
/// when `ns` is empty) and returns its builder for the members.
template <class T>
TypeBuilder<T> AddBehaviourType(Registry& r, const std::string& ns, const std::string& name) {
    auto type = r.Add<T>(ns.empty() ? name : ns + "::" + name, TypeKind::Class);
    type.ScriptPath(ns.empty() ? "Host." + name : "Host." + ns + "." + name)
        .template Base<Behaviour>()
        .Factory(ComponentFactoryFor<T>());
    return type;
}

}  // namespace Engine
