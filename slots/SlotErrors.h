#pragma once
// The slot components' error line and liveness test.
//
// Every refused operation logs one error "<Component>.<Operation>: <object path>: <what>",
// the path being the scene objects' names from the root down ("Grid/Reels/Reel_2").
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {
class Component;
class SceneObject;
}  // namespace Engine

namespace Orvane {

/// "Root/Child/Object" for the scene object of `component`.
std::string ObjectPath(const Engine::Component& component);

/// Logs "<operation>: <path of owner>: <what>" as an error.
void SlotError(std::string_view operation, const Engine::Component& owner, std::string_view what);

/// Set and neither freed nor waiting to be destroyed.
template <class T>
bool Alive(const Engine::Ref<T>& ref) {
    const T* object = ref.Get();
    return object && !static_cast<const Engine::Object*>(object)->IsDestroyRequested();
}

}  // namespace Orvane
