#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
//
// Local values are relative to the parent; world values go through every ancestor
// (world = parent.localToWorld x TRS(local)). The Transform owns its children's scene
// objects in sibling order. Rotations are quaternions; Euler angles are in degrees.
//
// The world matrix (and a RectTransform's rectangle) is kept until something it depends on
// changes: every write of a local value goes through a setter here that compares the new
// value bit for bit and, on a change, marks this transform and its whole subtree stale, as
// re-parenting does. A stale transform's descendants are always stale too, so marking stops
// at the first one that is already stale.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class SceneObject;

enum class Space { World, Self };

class Transform : public Component {
public:
    /// Made by SceneObject::Create only (a scene object has exactly one Transform).
    Transform() = default;
    ~Transform() override;

    // ---- hierarchy -----------------------------------------------------------------
    Transform* parent() const noexcept { return parent_; }
    /// Re-parents (null: to the scene's roots). With `worldPositionStays` the world
    /// position, rotation and (as far as possible) scale are kept; otherwise the local
    /// values are (a RectTransform keeps its anchored layout instead, so its local
    /// position follows the new parent's rectangle). Re-parenting under itself or a
    /// descendant is an ArgumentError.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const noexcept;
    int childCount() const noexcept { return static_cast<int>(Children().size()); }
    /// The child at `index`; ArgumentError when out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    /// The direct child named `name`, or a descendant by path "a/b/c"; null when absent.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform* ancestor) const noexcept;  // true for itself too

    // ---- local values ----------------------------------------------------------------
    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(const Vector3& value);
    Quaternion localRotation() const noexcept { return localRotation_; }
    void SetLocalRotation(const Quaternion& value);
    Vector3 localScale() const noexcept { return localScale_; }
    void SetLocalScale(const Vector3& value);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // ---- world values ----------------------------------------------------------------
    Vector3 position() const;
    void SetPosition(const Vector3& value);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& value);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// The world scale, exact without rotation; approximate under rotated non-uniform
    /// parents (as the engine's lossy scale).
    Vector3 lossyScale() const;

    Vector3 right() const;
    Vector3 up() const;
    Vector3 forward() const;

    Matrix4x4 localToWorldMatrix() const { return World(); }
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Directions: rotation only.
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    /// Vectors: rotation and scale.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3(0, 1, 0));

protected:
    friend class SceneObject;
    friend class Scene;
    friend class LifecycleDriver;
    friend class RectTransform;  // reads its parent's isRect_

    /// Called after the parent changed (a hook for subclasses that cache layout).
    virtual void OnParentChanged() {}
    /// Recomputes what a subclass keeps beside the world matrix (the parent is up to date).
    virtual void RefreshCachedLayout() const {}

    /// The cached world matrix, recomputed (parents first) when stale.
    const Matrix4x4& World() const {
        if (!worldValid_) Refresh();
        return world_;
    }
    /// Marks this transform and every descendant stale (after a change of a local value,
    /// the parent or the layout a child's placement depends on).
    void InvalidateWorld() const noexcept;
    /// Whether the subclass is a RectTransform (checked without a dynamic_cast).
    bool isRect_ = false;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_{1, 1, 1};

private:
    /// Moves the owned scene object out of its current container (parent's children or
    /// scene roots) and into the new one at `index` (-1: last).
    void Reattach(Transform* newParent, int index);
    std::unique_ptr<SceneObject> DetachFromContainer();
    std::vector<std::unique_ptr<SceneObject>>& Container() const;
    /// The children in sibling order, with the slots of detached children closed up.
    std::vector<std::unique_ptr<SceneObject>>& Children() const noexcept;
    /// Renumbers the children's slots from `from` on.
    void RenumberChildren(std::size_t from) const noexcept;

    void Refresh() const;

    Transform* parent_ = nullptr;
    mutable Matrix4x4 world_;
    mutable Matrix4x4 worldInverse_;
    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;
    // A detached child leaves an empty slot (so that detaching many children one after
    // another stays linear); the slots are closed up on the next look at the children.
    mutable std::vector<std::unique_ptr<SceneObject>> children_;
    mutable std::size_t emptySlots_ = 0;
    // This transform's index in its parent's children_ (kept by the parent).
    mutable std::size_t slot_ = 0;
};

}  // namespace Engine
