/*
 * Tells long presses from clicks by combining pointer events with the frame time added up in
 * Update. Pointer down arms the count, Update fires onPress, and the click handler reads isPress
 * to decide whether to relay onClick. isDown means still counting, while isPress outlives it until
 * the click or the pointer's exit.
 */
#include "screen/BtnLongPress.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

void BtnLongPress::Start() { btn = sceneObject()->GetComponent<Engine::Button>(); }

bool BtnLongPress::ButtonAllows() const {
    const Engine::Button* button = btn.Get();
    return button == nullptr || button->interactable();
}

void BtnLongPress::OnPointerDown(Engine::PointerEventData&) {
    isDown = true;
    downTime = 0.0f;
}

void BtnLongPress::Update() {
    // Losing interactability mid-press pauses the count; downTime is kept.
    if (!ButtonAllows() || !isDown) return;
    const float frame = Engine::Time::deltaTime();
    downTime += frame;
    if (downTime <= pressDurationTime) return;
    isPress = true;
    // The frame that crosses the threshold counts too: from 0.1 with 0.05 s frames, onPress runs
    // on the second such frame.
    timer -= frame;
    if (timer > 0.0f) return;
    if (onPress) onPress->Invoke();
    // Stops a second onPress while the pointer stays down; isPress is left set for the click that
    // follows.
    isDown = false;
    timer = kTimer;
}

void BtnLongPress::OnPointerUp(Engine::PointerEventData&) {
    isDown = false;
    if (onClickUp) onClickUp->Invoke();
}

void BtnLongPress::OnPointerExit(Engine::PointerEventData&) {
    isDown = false;
    isPress = false;
}

void BtnLongPress::OnPointerClick(Engine::PointerEventData&) {
    if (!ButtonAllows()) return;
    if (isPress) {
        isPress = false;  // the click that ends a long press
        return;
    }
    if (onClick) onClick->Invoke();
}
