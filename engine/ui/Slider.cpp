/*
 * Turns pointer positions and setter calls into a clamped value and shows that value through
 * anchors. Each change of the value ends in Set, which clamps, updates the visuals and then
 * notifies; a pointer position first passes through SetFromPointer and SetNormalizedValue. Until
 * OnEnable sets live_, Set only stores the raw number.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {

float Slider::ClampValue(float v) const {
    // NaN would pass through std::clamp unchanged and never compare equal to the stored value, so
    // it becomes the minimum first.
    if (std::isnan(v)) v = minValue_;
    // std::clamp needs ordered bounds, and this lets a range run backwards: min 10 and max 0 still
    // clamp to 0..10.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    if (!live_) {
        // Before the first OnEnable (a template setting fields in any order) the value is
        // kept as given and clamped once the range is known.
        value_ = v;
        return;
    }
    const float next = ClampValue(v);
    const bool changed = next != value_;
    value_ = next;
    // Runs even when the value is unchanged, because the range may have moved: value 5 with max
    // going from 10 to 20 shrinks the fill from 0.5 to 0.25.
    UpdateVisuals();
    if (changed && notify) onValueChanged_->Invoke(value_);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero below.
    if (minValue_ == maxValue_) return 0.0f;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}
void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

void Slider::OnEnable() {
    live_ = true;
    Set(value_, false);
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 mn(0, 0), mx(1, 1);
        // A reversed fill grows from the far end: n = 0.3 spans 0.7..1.
        if (reversed) mn[axis] = 1.0f - n;
        else mx[axis] = n;
        fill->SetAnchorMin(mn);
        fill->SetAnchorMax(mx);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 mn(0, 0), mx(1, 1);
        const float at = reversed ? 1.0f - n : n;
        mn[axis] = at;
        mx[axis] = at;
        handle->SetAnchorMin(mn);
        handle->SetAnchorMax(mx);
    }
}

void Slider::SetFromPointer(const Vector2& screenPoint) {
    // The area the value maps over: the handle's parent, else the fill's parent.
    const RectTransform* area = nullptr;
    // The handle comes first in the list, and the null check on area stops the fill from replacing
    // it.
    for (const RectTransform* r : {handleRect_.Get(), fillRect_.Get()})
        if (area == nullptr && r != nullptr && r->parent() != nullptr)
            area = dynamic_cast<const RectTransform*>(r->parent());
    if (area == nullptr) return;
    const RectHit hit = HitRect(*area, screenPoint);
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    float t = std::clamp(vertical ? hit.uv.y : hit.uv.x, 0.0f, 1.0f);
    // Undoes the mirroring of UpdateVisuals: with TopToBottom, a press at 0.9 of the height gives
    // 0.1.
    if (reversed) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData.button != InputButton::Left || !IsInteractable()) return;
    SetFromPointer(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsInteractable()) return;
    SetFromPointer(eventData.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

}  // namespace Engine
