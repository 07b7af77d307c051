/*
 * Implements a scrollbar and a scroll view that share the 0..1 position convention. The scrollbar
 * turns a value into handle anchors and a drag back into a value. The scroll view measures content
 * and view in the view's local space, moves the content through its anchored position, then passes
 * the new position to its scrollbars and listeners.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {

// ---- Scrollbar ------------------------------------------------------------------------

void Scrollbar::Set(float v, bool notify) {
    // NaN would pass through the clamp and differ from every stored value, so it is replaced
    // first.
    if (std::isnan(v)) v = 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    // Snaps to evenly spaced stops, both ends included: 5 steps turn 0.3 into round(1.2) / 4 =
    // 0.25.
    if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged_->Invoke(value_);
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}
void Scrollbar::SetSize(float v) {
    size_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    UpdateVisuals();
}
void Scrollbar::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handleRect_.Get();
    if (h == nullptr) return;
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    // The handle travels only the track left free by its size: value 0.5 and size 0.2 span 0.4 to
    // 0.6. Reversed, value 0 gives 0.8 to 1.
    float lo = value_ * (1.0f - size_);
    if (reversed) lo = 1.0f - lo - size_;
    Vector2 mn(0, 0), mx(1, 1);
    mn[axis] = lo;
    mx[axis] = lo + size_;
    h->SetAnchorMin(mn);
    h->SetAnchorMax(mx);
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    // The handle's anchors are fractions of its parent, so the parent is the track to measure the
    // pointer against.
    const RectTransform* area = handleRect_ ? dynamic_cast<const RectTransform*>(handleRect_->parent()) : nullptr;
    if (area == nullptr) return;
    const RectHit hit = HitRect(*area, e.position);
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float free = 1.0f - size_;
    float t = vertical ? hit.uv.y : hit.uv.x;
    // Inverse of the handle placement, with the handle's centre under the pointer: at 0.3 with
    // size 0.2, (0.3 - 0.1) / 0.8 = 0.25. Results past the ends are clamped by Set, and a handle
    // filling the track has no travel to divide by.
    t = free > 0.0f ? (t - size_ * 0.5f) / free : 0.0f;
    SetValue(reversed ? 1.0f - t : t);
}

// ---- ScrollRect -----------------------------------------------------------------------

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return sceneObject()->rectTransform();
}

bool ScrollRect::Bounds(Rect& content, Rect& view) const {
    const RectTransform* c = content_.Get();
    const RectTransform* v = View();
    if (c == nullptr || v == nullptr) return false;
    view = v->rect();
    const auto corners = c->GetWorldCorners();
    const Vector3 a = v->InverseTransformPoint(corners[0]);
    const Vector3 b = v->InverseTransformPoint(corners[2]);
    // Taking the minimum and maximum keeps the size positive when the content is mirrored relative
    // to the view.
    content = Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return true;
}

Vector2 ScrollRect::normalizedPosition() const {
    Rect c, v;
    if (!Bounds(c, v)) return Vector2(0, 0);
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // Content that fits has no scroll range, and dividing by it could hit zero, so the answer
        // is 1 or 0 by whether the content starts before the view.
        if (cSize <= vSize) return vMin > cMin ? 1.0f : 0.0f;
        return (vMin - cMin) / (cSize - vSize);
    };
    return Vector2(axis(c.x, c.width, v.x, v.width), axis(c.y, c.height, v.y, v.height));
}

void ScrollRect::SetNormalizedPosition(const Vector2& n) {
    Rect c, v;
    if (!Bounds(c, v)) return;
    Vector2 delta(0, 0);
    // Solves the normalizedPosition formula for the content's edge: view 0 to 100, content 300
    // wide and n 0.25 put the left edge at -50. An axis whose content fits is left alone.
    if (c.width > v.width) delta.x = (v.x - n.x * (c.width - v.width)) - c.x;
    if (c.height > v.height) delta.y = (v.y - n.y * (c.height - v.height)) - c.y;
    MoveContentBy(delta);
    Notify();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    // Reads the other axis back so that it stays where it is.
    SetNormalizedPosition(Vector2(v, normalizedPosition().y));
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition(Vector2(normalizedPosition().x, v));
}

void ScrollRect::MoveContentBy(const Vector2& localDelta) {
    RectTransform* c = content_.Get();
    const RectTransform* v = View();
    if (c == nullptr || v == nullptr) return;
    // View-local delta -> the content's parent space.
    const Vector3 world = v->TransformVector(Vector3(localDelta.x, localDelta.y, 0));
    const Transform* parent = c->parent();
    const Vector3 local = parent ? parent->InverseTransformVector(world) : world;
    c->SetAnchoredPosition(c->anchoredPosition() + Vector2(local.x, local.y));
}

void ScrollRect::Notify() {
    const Vector2 n = normalizedPosition();
    // The silent setter keeps a scrollbar whose listener drives this view from calling back into
    // it.
    if (Scrollbar* h = horizontalScrollbar_.Get()) h->SetValueWithoutNotify(n.x);
    if (Scrollbar* s = verticalScrollbar_.Get()) s->SetValueWithoutNotify(n.y);
    onValueChanged_->Invoke(n);
}

// Nothing is kept between begin and end, as OnDrag works from each event's own delta.
void ScrollRect::OnBeginDrag(PointerEventData&) {}
void ScrollRect::OnEndDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled()) return;
    const RectTransform* v = View();
    if (v == nullptr || !content_) return;
    // Converted as a vector, so the view's position does not shift the drag distance.
    const Vector3 d = v->InverseTransformVector(Vector3(e.delta.x, e.delta.y, 0));
    Vector2 delta(horizontal ? d.x : 0.0f, vertical ? d.y : 0.0f);
    if (movementType != MovementType::Unrestricted) {
        Rect c, view;
        Bounds(c, view);
        auto clampAxis = [](float move, float cMin, float cSize, float vMin, float vSize) {
            // Keep the content covering the view (or, when smaller, inside it).
            const float lo = cSize > vSize ? vMin + vSize - cSize - cMin : vMin - cMin;
            // The limits are the moves that bring either pair of edges together: content 300 wide
            // at -50 in a view 0 to 100 may move from -150 to 50, so a drag of 80 is cut to 50.
            const float hi = cSize > vSize ? vMin - cMin : vMin + vSize - cSize - cMin;
            return std::clamp(move, std::min(lo, hi), std::max(lo, hi));
        };
        // A disabled axis passes through here with 0 and still moves if its content lies out of
        // range.
        delta.x = clampAxis(delta.x, c.x, c.width, view.x, view.width);
        delta.y = clampAxis(delta.y, c.y, c.height, view.y, view.height);
    }
    // Dragging against a limit stops here, so listeners do not run.
    if (delta.x == 0.0f && delta.y == 0.0f) return;
    MoveContentBy(delta);
    Notify();
}

}  // namespace Engine
