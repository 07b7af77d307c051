#pragma once
// The Transform of a UI object: a rectangle laid out inside its parent's rectangle.
//
// Anchors are fractions (0..1) of the parent rectangle; the pivot is a fraction of this
// rectangle. The layout follows the usual UI model:
//   size            = sizeDelta + (anchorMax - anchorMin) x parentSize
//   offsetMin       = anchoredPosition - sizeDelta x pivot
//   offsetMax       = anchoredPosition + sizeDelta x (1 - pivot)
//   localPosition.xy = anchor reference point + anchoredPosition, where the reference is
//                     parentRect.min + lerp(anchorMin, anchorMax, pivot) x parentSize
// so size = offsetMax - offsetMin + (anchorMax - anchorMin) x parentSize. A parent that
// is not a RectTransform counts as a zero-size rectangle at its origin.
#include <array>

#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    /// Made by SceneObject::Create only.
    RectTransform() = default;

    Vector2 anchorMin() const noexcept { return anchorMin_; }
    void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
    Vector2 anchorMax() const noexcept { return anchorMax_; }
    void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
    Vector2 pivot() const noexcept { return pivot_; }
    /// Keeps the rectangle's edges' anchored position semantics: like the engine, a
    /// pivot change moves the rectangle (anchoredPosition stays).
    void SetPivot(const Vector2& v) { pivot_ = v; }
    Vector2 anchoredPosition() const noexcept { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& v) { anchoredPosition_ = v; }
    Vector2 sizeDelta() const noexcept { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }

    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    /// This rectangle in its own local space (origin at the pivot).
    Rect rect() const;
    /// The parent's rectangle in the parent's local space (zero-size when the parent is
    /// not a RectTransform).
    Rect parentRect() const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    /// Corners in local space / world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    Vector3 localPosition() const override;
    void SetLocalPosition(const Vector3& value) override;

private:
    Vector2 AnchorReference() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace Engine
