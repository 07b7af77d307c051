/*
 * Defines the templates that need more than a forward declaration of Transform or the scene
 * manager. The Component lookups forward to the owning scene object, and the global search runs
 * GetComponentInChildren from each root, so it inherits the subtree walk's rules on inactive and
 * destroyed objects.
 */
#pragma once
// Template members of SceneObject and Component that need the full Transform.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

template <class F>
bool SceneObject::VisitSubtree(bool includeInactive, F&& visit) const {
    // True here means "skip this branch, go on with the siblings"; false comes from the visitor
    // and unwinds the whole walk.
    if (!includeInactive && !activeInHierarchy_) return true;
    if (IsDestroyRequested()) return true;
    if (!visit(*this)) return false;
    const Transform* t = transform_;
    for (int i = 0; i < t->childCount(); ++i)
        if (!t->GetChild(i)->sceneObject()->VisitSubtree(includeInactive, visit)) return false;
    return true;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    SceneManager& scenes = Runtime::Current().scenes();
    std::vector<Scene*> all = scenes.loadedScenes();
    // Appended last, so a match in a loaded scene wins over a persistent one.
    all.push_back(&scenes.persistentScene());
    for (Scene* scene : all)
        for (SceneObject* root : scene->GetRootGameObjects())
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

}  // namespace Engine
