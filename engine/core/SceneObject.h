#pragma once
// An object in a scene: a name, an active flag, an ordered list of components, and
// one Transform (always the first component) that places it in the hierarchy.
//
// Scene objects are owned by the scene tree: a root object by its scene, a child by its
// parent's Transform. Create() puts the new object at the end of the active scene's
// roots, or under `parent`. Everyone else refers to scene objects through Ref.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {

class Scene;
class Transform;
class RectTransform;
class TypeInfo;

class SceneObject final : public Object {
public:
    enum class TransformKind { Plain, Rect };

    /// A new active object named `name` at the end of the active scene's roots.
    static SceneObject* Create(std::string name = "New Game Object", TransformKind kind = TransformKind::Plain);
    /// A new active object as the last child of `parent` (at the parent's origin).
    static SceneObject* Create(std::string name, Transform* parent, TransformKind kind = TransformKind::Plain);

    ~SceneObject() override;

    Transform* transform() const noexcept { return transform_; }
    /// The RectTransform when this is a UI object, else null.
    RectTransform* rectTransform() const noexcept;
    /// Makes the transform a rectangle transform (same place, parent and children; handles
    /// to the old transform go null) unless it is one; returns it. AddComponent of
    /// RectTransform does this.
    RectTransform* UseRectTransform();

    void SetName(std::string name) override;

    bool activeSelf() const noexcept { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    void SetActive(bool value);

    /// The scene this object belongs to (its root's scene).
    Scene* scene() const noexcept;

    /// Adds a component constructed from `args`. Awake/OnEnable run inside this call
    /// when the object is active. Adding a Transform is an ArgumentError.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    /// Adds a component of a reflected type through its registered factory; raises
    /// NotFoundError when the type has none.
    Component* AddComponent(const TypeInfo& type);

    /// The first component that is a T (includes the Transform), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        return out;
    }
    /// Depth-first, this object first; inactive objects only with `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->ParentObject())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    std::size_t componentCount() const noexcept { return components_.size(); }
    Component* componentAt(std::size_t index) const { return components_.at(index).get(); }

    /// The first active object named `name` in any loaded scene; a path "A/B/C" walks
    /// down from a root named A. Null when there is none.
    static SceneObject* Find(std::string_view name);

    // ---- engine internals -----------------------------------------------------------
    /// Calls `visit` on this object and its descendants in pre-order until it returns false.
    template <class F>
    bool VisitSubtree(bool includeInactive, F&& visit) const;
    SceneObject* ParentObject() const noexcept;
    /// Frees the component now (the Transform cannot be removed). For DestroyImmediate.
    void RemoveComponentNow(Component* component);

private:
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    /// Use Create(); public only so that the scene tree can make_unique it.
    SceneObject(PassKey, std::string name);

private:
    friend class Transform;
    friend class Scene;
    friend class LifecycleDriver;
    friend void DontDestroyOnLoad(SceneObject* object);

    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // meaningful on roots; children ask their root
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

/// Marks a root scene object to survive scene loads (moves it to the persistent
/// scene). For a child object it logs a warning and does nothing, as the engine does.
void DontDestroyOnLoad(SceneObject* object);

/// The first component of type T on an active object in any loaded scene, or null.
template <class T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace Engine

#include "engine/core/SceneObjectInl.h"
