#pragma once
// A clickable control: a click (press and release on the same object) runs onClick's
// actions while the button is interactable.
#include <memory>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

using ButtonClickedEvent = UiEvent<>;

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;

    ButtonClickedEvent& onClick() noexcept { return *onClick_; }
    /// The shared event object (what scripts hold).
    const std::shared_ptr<ButtonClickedEvent>& onClickShared() const noexcept { return onClick_; }

    void OnPointerClick(PointerEventData& eventData) override;

private:
    std::shared_ptr<ButtonClickedEvent> onClick_ = std::make_shared<ButtonClickedEvent>();
};

}  // namespace Engine
