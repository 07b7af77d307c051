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
    RectTransform();

    Vector2 anchorMin() const noexcept { return layout_.anchorMin; }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const noexcept { return layout_.anchorMax; }
    void SetAnchorMax(const Vector2& v);
    Vector2 pivot() const noexcept { return layout_.pivot; }
    /// Keeps the rectangle's edges' anchored position semantics: like the engine, a
    /// pivot change moves the rectangle (anchoredPosition stays).
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const noexcept { return layout_.anchoredPosition; }
    void SetAnchoredPosition(const Vector2& v);
    Vector2 sizeDelta() const noexcept { return layout_.sizeDelta; }
    void SetSizeDelta(const Vector2& v);

    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    /// This rectangle in its own local space (origin at the pivot); kept with the world
    /// matrix until this or an ancestor's layout changes.
    Rect rect() const {
        World();
        return rect_;
    }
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

protected:
    void RefreshCachedLayout() const override;

private:
    struct Layout {
        Vector2 anchorMin{0.5f, 0.5f};
        Vector2 anchorMax{0.5f, 0.5f};
        Vector2 pivot{0.5f, 0.5f};
        Vector2 anchoredPosition{0, 0};
        Vector2 sizeDelta{100, 100};
    };

    Vector2 AnchorReference() const;
    /// Applies `edit` to the layout; the cached geometry of this subtree goes stale when
    /// that changed anything (bit for bit).
    template <class F>
    void Edit(F&& edit);

    Layout layout_;
    mutable Rect rect_;
};

}  // namespace Engine
