#include "screen/TextLinkProcess.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace {

/// Where the pointer is now: the first touch, else the mouse.
Engine::Vector2 CurrentPointerPosition() {
    if (Engine::Input::touchCount() > 0) return Engine::Input::GetTouch(0).position;
    return Engine::Input::mousePosition();
}

}  // namespace

void TextLinkProcess::Awake() {
    ttp = sceneObject()->GetComponent<Engine::Text>();
    if (Engine::SceneObject* camera = Engine::SceneObject::Find(uiCamPath))
        cam = camera->GetComponent<Engine::Camera>();
}

void TextLinkProcess::OnPointerClick(Engine::PointerEventData&) {
    const Engine::Text* label = ttp.Get();
    if (label == nullptr) {
        Engine::Log::Error("TextLinkProcess on '" + sceneObject()->name() + "': no rich-text label");
        return;
    }
    // The UI draws in screen space, so the hit test needs no camera.
    const std::string id = label->GetLinkAt(CurrentPointerPosition());
    if (id.empty()) return;
    if (clickCallBack) clickCallBack(id, label->GetLinkText(id));
}
