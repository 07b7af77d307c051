#pragma once
// A value control between minValue and maxValue (default 0..1). The value is kept within
// the range (rounded with wholeNumbers); a change runs onValueChanged. The fill rect is
// sized to the normalised value (its anchors span 0..value along the direction) and the
// handle rect is anchored at it; both are ordinary images. Pressing or dragging on the
// slider sets the value from the pointer position while it is interactable. Values set
// before the slider is first enabled (template fields, in any order) are clamped then.
#include <memory>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;
using SliderEvent = UiEvent<float>;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;

    float value() const noexcept { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    float minValue() const noexcept { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const noexcept { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const noexcept { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    Direction direction() const noexcept { return direction_; }
    void SetDirection(Direction d);

    RectTransform* fillRect() const noexcept { return fillRect_.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const noexcept { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* rect);

    SliderEvent& onValueChanged() noexcept { return *onValueChanged_; }
    const std::shared_ptr<SliderEvent>& onValueChangedShared() const noexcept { return onValueChanged_; }

    /// Re-applies the value to the fill and handle rects.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void SetFromPointer(const Vector2& screenPoint);

    float value_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    bool live_ = false;  // OnEnable has run once
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    std::shared_ptr<SliderEvent> onValueChanged_ = std::make_shared<SliderEvent>();
};

}  // namespace Engine
