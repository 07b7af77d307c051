/*
 * Computes a UI rectangle from its anchors, pivot, anchored position and size delta each time it
 * is asked, caching nothing. Reading a rectangle climbs through the chain of RectTransform
 * parents, so a parent's change shows on the next read and the cost grows with depth. The setters
 * for offsets, size and local position work backwards to the stored fields. Those that use the
 * parent's rectangle solve for its size at the time of the call, so a later parent resize can
 * change the result.
 */
#include "engine/core/RectTransform.h"

namespace Engine {
namespace {

Vector2 Mul(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
// Returns a reference so that callers can assign to a single axis of a stored vector.
float& At(Vector2& v, RectTransform::Axis axis) { return axis == RectTransform::Axis::Horizontal ? v.x : v.y; }
float At(const Vector2& v, RectTransform::Axis axis) { return axis == RectTransform::Axis::Horizontal ? v.x : v.y; }

}  // namespace

Rect RectTransform::parentRect() const {
    // The cast also yields null for a null parent, and with a zero-size result the anchors add
    // nothing, so the size equals sizeDelta.
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return Rect(0, 0, 0, 0);
}

Rect RectTransform::rect() const {
    const Rect pr = parentRect();
    // With a parent width of 800, anchors 0 to 1 and a sizeDelta of -20, the width is 780; a pivot
    // of 0.5 then puts x at -390.
    const Vector2 size = sizeDelta_ + Mul(anchorMax_ - anchorMin_, Vector2(pr.width, pr.height));
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

// For a parent with x -400 and width 800, anchors 0.25 to 0.75 and pivot 0.5 meet at 0.5, which
// gives a reference x of 0.
Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const Vector2 anchorAtPivot = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return Vector2(pr.x, pr.y) + Mul(anchorAtPivot, Vector2(pr.width, pr.height));
}

// Only z is read from the inherited field; x and y are derived, so code here must not expect
// localPosition_.x or y to be current.
Vector3 RectTransform::localPosition() const {
    const Vector2 xy = AnchorReference() + anchoredPosition_;
    return Vector3(xy.x, xy.y, localPosition_.z);
}

// Inverse of localPosition(): x and y are stored as a distance from the anchor reference, and
// anchors and size stay as they are.
void RectTransform::SetLocalPosition(const Vector3& value) {
    anchoredPosition_ = Vector2(value.x, value.y) - AnchorReference();
    localPosition_.z = value.z;
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Mul(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const { return anchoredPosition_ + Mul(sizeDelta_, Vector2(1, 1) - pivot_); }

void RectTransform::SetOffsetMin(const Vector2& value) {
    // Must be taken before either field changes, since offsetMin() reads both. With size 100,
    // pivot 0.5 and position 0, moving the minimum from -50 to -30 gives offset 20, size 80 and
    // position 10, so the maximum stays at 50.
    const Vector2 offset = value - offsetMin();
    sizeDelta_ = sizeDelta_ - offset;
    anchoredPosition_ = anchoredPosition_ + Mul(offset, Vector2(1, 1) - pivot_);
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    const Vector2 offset = value - offsetMax();
    sizeDelta_ = sizeDelta_ + offset;
    // The shift is weighted by the pivot, not its complement, so that offsetMin stays put while
    // the maximum edge moves.
    anchoredPosition_ = anchoredPosition_ + Mul(offset, pivot_);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = parentRect();
    const Vector2 parentSize(pr.width, pr.height);
    // Solves the size formula for sizeDelta: a size of 300 in an 800-wide parent with anchors 0 to
    // 1 stores -500. The pivot point stays in place and the edges move around it.
    At(sizeDelta_, axis) = size - At(parentSize, axis) * (At(anchorMax_, axis) - At(anchorMin_, axis));
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const Axis axis = (edge == Edge::Top || edge == Edge::Bottom) ? Axis::Vertical : Axis::Horizontal;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    // Both anchors land on the chosen edge, replacing any stretch on this axis, so the size no
    // longer depends on the parent. The other axis is untouched.
    At(anchorMin_, axis) = anchor;
    At(anchorMax_, axis) = anchor;
    At(sizeDelta_, axis) = size;
    const float p = At(pivot_, axis);
    // The inset points inward, hence the negative sign at the top and right. With inset 10, size
    // 100 and pivot 0.5, the position is -60 from the top or right edge and 60 from the left or
    // bottom.
    At(anchoredPosition_, axis) = fromEnd ? -inset - size * (1.0f - p) : inset + size * p;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    // Fetched once and applied to each corner, so the order of the local corners is kept.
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
    // `rect` gets a getter alone because it is derived; scripts change it through the stored
    // properties or the two sizing methods.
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
