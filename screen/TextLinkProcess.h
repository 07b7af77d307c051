#pragma once
// Clickable links in a rich-text label: a click on the object asks the label which link
// lies under the pointer's current position (the mouse, or the first touch) and hands its
// id and visible text to clickCallBack. A click outside every link does nothing. What a
// link does is the scripts' choice: nothing here opens it.
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace Engine {
class Camera;
class Text;
}  // namespace Engine

class TextLinkProcess : public Engine::Behaviour, public Engine::IPointerClickHandler {
public:
    /// The label on the same object, taken when created.
    Engine::Ref<Engine::Text> ttp;
    std::function<void(std::string, std::string)> clickCallBack;
    /// Name or path of the UI camera's scene object.
    std::string uiCamPath = "UICamera";
    /// Its camera, or null (screen-space UI needs none).
    Engine::Ref<Engine::Camera> cam;

    void OnPointerClick(Engine::PointerEventData& e) override;

protected:
    void Awake() override;
};
