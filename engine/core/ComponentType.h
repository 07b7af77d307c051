#pragma once
// Component look-up by type tag. A failed dynamic_cast walks the class hierarchy comparing
// type names (strcmp) at every step, and most look-ups fail (the Transform, scripts,
// other UI parts). Whether a component's class is a T is therefore learned once per class,
// by dynamic_cast, and kept in a small per-T table keyed by the class's type_info (the
// tag): later look-ups compare pointers and downcast statically.
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace Engine::detail {

/// T is a Component whose Component base is neither virtual nor ambiguous, so that a
/// static downcast reaches it.
template <class T>
concept StaticComponentType = std::is_base_of_v<Component, T> && requires(Component* c) { static_cast<T*>(c); };

/// `component` as a T, or null when it is not one (as dynamic_cast<T*>).
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return component;
    } else if constexpr (StaticComponentType<T>) {
        // Per thread: look-ups run on the main thread, but nothing here needs a lock then.
        thread_local std::vector<std::pair<const std::type_info*, bool>> known;
        const std::type_info* tag = &typeid(*component);
        for (const auto& [type, isT] : known)
            if (type == tag) return isT ? static_cast<T*>(component) : nullptr;
        T* cast = dynamic_cast<T*>(component);
        known.emplace_back(tag, cast != nullptr);
        return cast;
    } else {
        return dynamic_cast<T*>(component);  // interfaces: cross-casts
    }
}

}  // namespace Engine::detail
