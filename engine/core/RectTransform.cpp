/*
 * Computes a UI rectangle and its position from anchors, pivot, anchored position and size delta,
 * all relative to the parent's rectangle. Only those five values are stored; offsets, local
 * position and corners are derived on request, and their setters solve the same formulas
 * backwards. Layout writes go through Edit, which marks cached geometry stale when something
 * changed, and rect() calls World() before it reads the cached rectangle.
 */
#include "engine/core/RectTransform.h"

#include <cstring>

#include "engine/core/SceneObject.h"

namespace Engine {
namespace {

Vector2 Mul(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
float& At(Vector2& v, RectTransform::Axis axis) { return axis == RectTransform::Axis::Horizontal ? v.x : v.y; }
float At(const Vector2& v, RectTransform::Axis axis) { return axis == RectTransform::Axis::Horizontal ? v.x : v.y; }

}  // namespace

// parentRect() relies on this flag for its static_cast, so it may be set only on real
// RectTransforms.
RectTransform::RectTransform() { isRect_ = true; }

template <class F>
void RectTransform::Edit(F&& edit) {
    // The comparison is on bytes, not values: writing an identical value keeps the caches, while
    // replacing 0.0 with -0.0 counts as a change.
    const Layout before = layout_;
    edit(layout_);
    if (std::memcmp(&before, &layout_, sizeof(Layout)) != 0) InvalidateWorld();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    Edit([&](Layout& l) { l.anchorMin = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    Edit([&](Layout& l) { l.anchorMax = v; });
}
void RectTransform::SetPivot(const Vector2& v) {
    Edit([&](Layout& l) { l.pivot = v; });
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    Edit([&](Layout& l) { l.anchoredPosition = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    Edit([&](Layout& l) { l.sizeDelta = v; });
}

Rect RectTransform::parentRect() const {
    if (const Transform* p = parent(); p != nullptr && p->isRect_) return static_cast<const RectTransform*>(p)->rect();
    return Rect(0, 0, 0, 0);
}

void RectTransform::RefreshCachedLayout() const {
    const Rect pr = parentRect();
    const Layout& l = layout_;
    // With anchors 0 and 1, a parent 200 wide and a sizeDelta of -20, the width is 180. When both
    // anchors are equal the parent's size drops out and sizeDelta is the size.
    const Vector2 size = l.sizeDelta + Mul(l.anchorMax - l.anchorMin, Vector2(pr.width, pr.height));
    // The pivot is the local origin: a width of 100 with pivot 0.25 spans x from -25 to 75.
    rect_ = Rect(-l.pivot.x * size.x, -l.pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const Layout& l = layout_;
    // Anchors 0.2 and 0.6 with pivot 0.5 give 0.4; in a parent starting at x = -100 and 200 wide,
    // the reference is -100 + 80 = -20.
    const Vector2 anchorAtPivot = l.anchorMin + Mul(l.anchorMax - l.anchorMin, l.pivot);
    return Vector2(pr.x, pr.y) + Mul(anchorAtPivot, Vector2(pr.width, pr.height));
}

// Only z comes from the stored localPosition_; x and y are worked out anew, so they follow the
// parent's rectangle.
Vector3 RectTransform::localPosition() const {
    const Vector2 xy = AnchorReference() + layout_.anchoredPosition;
    return Vector3(xy.x, xy.y, localPosition_.z);
}

void RectTransform::SetLocalPosition(const Vector3& value) {
    // Inverse of localPosition(): with the reference at -20, a requested x of 5 is stored as 25.
    // The reference does not depend on anchoredPosition, so it can be taken before the edit.
    const Vector2 anchored = Vector2(value.x, value.y) - AnchorReference();
    Edit([&](Layout& l) { l.anchoredPosition = anchored; });
    // z lives outside Layout, where Edit cannot notice a change, so it needs its own comparison
    // and invalidation.
    if (std::memcmp(&localPosition_.z, &value.z, sizeof(float)) != 0) {
        localPosition_.z = value.z;
        InvalidateWorld();
    }
}

Vector2 RectTransform::offsetMin() const { return layout_.anchoredPosition - Mul(layout_.sizeDelta, layout_.pivot); }

Vector2 RectTransform::offsetMax() const {
    return layout_.anchoredPosition + Mul(layout_.sizeDelta, Vector2(1, 1) - layout_.pivot);
}

void RectTransform::SetOffsetMin(const Vector2& value) {
    // Moves the lower-left edges and keeps offsetMax. With anchoredPosition 10, sizeDelta 100 and
    // pivot 0.5 the offsets are -40 and 60; setting the minimum to -20 gives offset 20, sizeDelta
    // 80 and anchoredPosition 20, so the maximum is still 60.
    const Vector2 offset = value - offsetMin();
    Edit([&](Layout& l) {
        l.sizeDelta = l.sizeDelta - offset;
        l.anchoredPosition = l.anchoredPosition + Mul(offset, Vector2(1, 1) - l.pivot);
    });
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    // The mirror case, which keeps offsetMin: from the same start, a maximum of 80 gives sizeDelta
    // 120 and anchoredPosition 20, and the minimum stays at -40.
    const Vector2 offset = value - offsetMax();
    Edit([&](Layout& l) {
        l.sizeDelta = l.sizeDelta + offset;
        l.anchoredPosition = l.anchoredPosition + Mul(offset, l.pivot);
    });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = parentRect();
    const Vector2 parentSize(pr.width, pr.height);
    Edit([&](Layout& l) {
        // Solves the size formula for sizeDelta on one axis: size 150 in a parent of 200 with
        // anchors 0.25 and 0.75 stores 50. With anchors apart, the size still varies with the
        // parent later.
        At(l.sizeDelta, axis) = size - At(parentSize, axis) * (At(l.anchorMax, axis) - At(l.anchorMin, axis));
    });
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const Axis axis = (edge == Edge::Top || edge == Edge::Bottom) ? Axis::Vertical : Axis::Horizontal;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    Edit([&](Layout& l) {
        At(l.anchorMin, axis) = anchor;
        At(l.anchorMax, axis) = anchor;
        At(l.sizeDelta, axis) = size;
        const float p = At(l.pivot, axis);
        // The inset is measured inwards from the edge, hence the minus sign at the far end. For
        // Right with inset 10, size 40 and pivot 0.5 the pivot lands at -30 and the right edge at
        // -10; for Left it lands at 30 and the left edge at 10.
        At(l.anchoredPosition, axis) = fromEnd ? -inset - size * (1.0f - p) : inset + size * p;
    });
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterRectTransformTypes(Registry& r) {
    r.Add<RectTransform::Axis>("Engine::RectTransform::Axis", TypeKind::Enum)
        .ScriptPath("Host.Engine.RectTransform.Axis")
        .EnumValue("Horizontal", RectTransform::Axis::Horizontal)
        .EnumValue("Vertical", RectTransform::Axis::Vertical);
    r.Add<RectTransform::Edge>("Engine::RectTransform::Edge", TypeKind::Enum)
        .ScriptPath("Host.Engine.RectTransform.Edge")
        .EnumValue("Left", RectTransform::Edge::Left)
        .EnumValue("Right", RectTransform::Edge::Right)
        .EnumValue("Top", RectTransform::Edge::Top)
        .EnumValue("Bottom", RectTransform::Edge::Bottom);
    r.Add<RectTransform>("Engine::RectTransform", TypeKind::Class)
        .ScriptPath("Host.Engine.RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
        .Property("rect", &RectTransform::rect)
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors, {"axis", "size"})
        .Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge,
                {"edge", "inset", "size"});
}

}  // namespace Engine
