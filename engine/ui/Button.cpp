/*
 * Runs the shared click actions for left-button clicks while the control is interactable.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsInteractable()) return;
    onClick_->Invoke();
}

}  // namespace Engine
