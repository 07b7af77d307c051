#pragma once
// Delivery of UI events to the handler interfaces of an object's components.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace detail {
/// The active and enabled components of `o` that implement I.
template <class I>
std::vector<Ref<Component>> HandlersOf(const SceneObject& o) {
    std::vector<Ref<Component>> out;
    if (!o.activeInHierarchy()) return out;
    for (Component* c : o.GetComponents<Component>()) {
        if (dynamic_cast<I*>(c) == nullptr) continue;
        if (const auto* b = dynamic_cast<const Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        out.emplace_back(c);
    }
    return out;
}
void LogHandlerError(const char* what);
}  // namespace detail

/// Calls `call(I&)` on every handler of I on `o`; true when there was one.
template <class I, class F>
bool ExecuteEvent(SceneObject* o, F&& call) {
    if (o == nullptr) return false;
    const std::vector<Ref<Component>> handlers = detail::HandlersOf<I>(*o);
    for (const Ref<Component>& h : handlers) {
        Component* c = h.Get();
        if (c == nullptr) continue;
        try {
            call(*dynamic_cast<I*>(c));
        } catch (const std::exception& e) {
            detail::LogHandlerError(e.what());
        }
    }
    return !handlers.empty();
}

/// The nearest object at or above `o` with a handler of I, or null.
template <class I>
SceneObject* GetEventHandler(SceneObject* o) {
    for (; o != nullptr; o = o->ParentObject())
        if (!detail::HandlersOf<I>(*o).empty()) return o;
    return nullptr;
}

/// ExecuteEvent on the nearest object at or above `o` with a handler; returns that object.
template <class I, class F>
SceneObject* ExecuteHierarchy(SceneObject* o, F&& call) {
    SceneObject* target = GetEventHandler<I>(o);
    if (target != nullptr) ExecuteEvent<I>(target, call);
    return target;
}

}  // namespace Engine
