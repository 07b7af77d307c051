#pragma once
// Making scene objects from templates, and cloning live objects.
//
// Instantiating a template runs in this order, so that every field is set before any
// Awake runs:
//   1. the document is validated against the registry (nothing is made when it has a
//      problem: ReflectionError with the first problem);
//   2. the root is created inactive in the active scene, then the children under it, each
//      with its own "active" flag, and every component is added (no Awake yet: the tree is
//      inactive);
//   3. Transform values and component fields are set, object by object from the root
//      down, in document order; references inside the template resolve here, since the
//      whole tree exists; asset references go through the AssetResolver (a missing
//      resolver or asset logs a warning naming the template, object and field, and
//      leaves the field unset);
//   4. the root moves under `parent` (worldPositionStays: keep the template's values as
//      world values; otherwise as values relative to the parent);
//   5. the root is activated per its "active" flag: Awake/OnEnable run, pre-order.
// An error in steps 2-4 (a setter or factory raising, say) destroys what was made and
// raises ReflectionError naming the template, object path and field.
//
// Cloning a live object copies its hierarchy, names (the new root's name gets "(Clone)"
// appended), active flags, Transform/RectTransform values and, for every component with
// a registered type and factory, every reflected field and read-write property
// (components without one are skipped with a warning). Object references that point
// into the cloned tree (scene objects, components, Transforms; also inside lists and
// structs) are remapped to the clones; references outside stay as they are. The clone
// is built inactive the same way, so its Awake sees the copied values. Without a parent
// the clone keeps the original's world position, rotation and scale.
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/templates/Template.h"

namespace Engine {

class Scene;
class SceneObject;
class Transform;

/// A new object tree from `document` (a template, not a scene); the root keeps the
/// template's root name.
SceneObject* Instantiate(const TemplateDocument& document, Transform* parent = nullptr, bool worldPositionStays = false,
                         const AssetResolver& resolver = {});

/// The roots of the scene document (or of a single template) made in `into`: all roots
/// are built first and activated together, in document order. `into` must be loaded (or
/// be the persistent scene). All or nothing, as Instantiate. Returns the new roots.
std::vector<SceneObject*> InstantiateScene(const TemplateDocument& scene, Scene& into,
                                           const AssetResolver& resolver = {});

/// A clone of `original` and its subtree.
SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);

/// Clones the object of `component`; the clone's component that corresponds to it (null
/// when that component could not be cloned).
Component* InstantiateComponent(Component& component, Transform* parent = nullptr, bool worldPositionStays = false);

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T& component, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    return dynamic_cast<T*>(InstantiateComponent(component, parent, worldPositionStays));
}

}  // namespace Engine
