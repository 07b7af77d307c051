#pragma once
// A part attached to a scene object. The scene object owns its components; the first
// component of every scene object is its Transform (or RectTransform).
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    /// The scene object this component is attached to (never null while alive).
    SceneObject* sceneObject() const noexcept { return owner_; }
    /// Shortcut for sceneObject()->transform().
    Transform* transform() const;

    /// A component's name is its scene object's name; renaming renames the object.
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
};

}  // namespace Engine
