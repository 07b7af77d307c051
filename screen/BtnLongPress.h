#pragma once
// One press relayed as either a long press (onPress) or a click (onClick), never both,
// plus the release (onClickUp).
//
// A press starts counting `downTime` frame by frame. Once it exceeds pressDurationTime the
// press is long (`isPress`) and `timer` counts down; when it reaches 0, onPress runs, the
// count stops and `timer` goes back to 0.1. The click that the engine reports after the
// release of a long press is swallowed. The pointer leaving the object cancels both the
// count and the swallow. While the button on the same object (if any) is not
// interactable, nothing counts and clicks are ignored. `timer` is reset only after
// onPress, so a press released during the count-down leaves the rest to the next press.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Button;
}

class BtnLongPress : public Engine::Behaviour,
                     public Engine::IPointerDownHandler,
                     public Engine::IPointerUpHandler,
                     public Engine::IPointerExitHandler,
                     public Engine::IPointerClickHandler {
public:
    static constexpr float kTimer = 0.1f;

    float pressDurationTime = 1.0f;
    std::shared_ptr<Engine::UiEvent<>> onPress = std::make_shared<Engine::UiEvent<>>();
    std::shared_ptr<Engine::UiEvent<>> onClick = std::make_shared<Engine::UiEvent<>>();
    std::shared_ptr<Engine::UiEvent<>> onClickUp = std::make_shared<Engine::UiEvent<>>();
    Engine::Ref<Engine::Button> btn;
    bool isDown = false;
    bool isPress = false;
    float downTime = 0.0f;
    float timer = kTimer;

    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    void OnPointerExit(Engine::PointerEventData& e) override;
    void OnPointerClick(Engine::PointerEventData& e) override;

protected:
    void Start() override;
    void Update() override;

private:
    /// False while the button beside it exists and is switched off.
    bool ButtonAllows() const;
};
