#pragma once
// The factory a component type registers so that templates and scripts can add it by name.
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {

template <class T>
ComponentFactory ComponentFactoryFor() {
    return [](Object& sceneObject) -> Object* { return static_cast<SceneObject&>(sceneObject).AddComponent<T>(); };
}

}  // namespace Engine
