#pragma once
// A scroll view: dragging moves `content` inside `viewport` (its own rect when unset) on
// the enabled axes, kept within the content's bounds (Clamped and Elastic both clamp;
// Unrestricted does not). The normalised position is 0..1 per axis (0: left / bottom
// edge of the content in view); a change runs onValueChanged. A scrollbar is an
// ordinary control with a value 0..1 and a handle of `size`.
#include <memory>

#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

class Scrollbar : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    using ScrollEvent = UiEvent<float>;

    Scrollbar() = default;

    float value() const noexcept { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const noexcept { return size_; }
    void SetSize(float v);
    int numberOfSteps = 0;
    Direction direction = Direction::LeftToRight;
    RectTransform* handleRect() const noexcept { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* r);

    ScrollEvent& onValueChanged() noexcept { return *onValueChanged_; }
    const std::shared_ptr<ScrollEvent>& onValueChangedShared() const noexcept { return onValueChanged_; }

    void OnDrag(PointerEventData& eventData) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();

    float value_ = 0.0f;
    float size_ = 0.2f;
    Ref<RectTransform> handleRect_;
    std::shared_ptr<ScrollEvent> onValueChanged_ = std::make_shared<ScrollEvent>();
};

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    using ScrollRectEvent = UiEvent<Vector2>;

    ScrollRect() = default;

    RectTransform* content() const noexcept { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    RectTransform* viewport() const noexcept { return viewport_.Get(); }
    void SetViewport(RectTransform* r) { viewport_ = r; }
    Scrollbar* horizontalScrollbar() const noexcept { return horizontalScrollbar_.Get(); }
    void SetHorizontalScrollbar(Scrollbar* s) { horizontalScrollbar_ = s; }
    Scrollbar* verticalScrollbar() const noexcept { return verticalScrollbar_.Get(); }
    void SetVerticalScrollbar(Scrollbar* s) { verticalScrollbar_ = s; }

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    /// Stops any movement (there is no inertia here; kept for callers).
    void StopMovement() {}

    ScrollRectEvent& onValueChanged() noexcept { return *onValueChanged_; }
    const std::shared_ptr<ScrollRectEvent>& onValueChangedShared() const noexcept { return onValueChanged_; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    RectTransform* View() const;
    /// Content bounds and view bounds in the view's local space.
    bool Bounds(Rect& content, Rect& view) const;
    void MoveContentBy(const Vector2& localDelta);
    void Notify();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Ref<Scrollbar> horizontalScrollbar_;
    Ref<Scrollbar> verticalScrollbar_;
    std::shared_ptr<ScrollRectEvent> onValueChanged_ = std::make_shared<ScrollRectEvent>();
};

}  // namespace Engine
