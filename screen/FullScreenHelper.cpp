/*
 * Keeps a centred UI rectangle somewhat larger than the screen, sizing it in Awake and, on
 * request, again in every Update so that it follows resolution changes.
 */
#include "screen/FullScreenHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"

namespace Orvane {

void FullScreenHelper::Awake() {
    rt = sceneObject()->rectTransform();
    SetToFullScreen();
}

void FullScreenHelper::Update() {
    if (isActiveInUpdate) SetToFullScreen();
}

void FullScreenHelper::SetToFullScreen() {
    Engine::RectTransform* rect = rt.Get();
    if (rect == nullptr) return;
    // With both anchors on one point, the size delta is the full size: a 1920 x 1080 screen gives
    // 2304 x 1296.
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSizeDelta({kScale * static_cast<float>(Engine::Screen::width()),
                        kScale * static_cast<float>(Engine::Screen::height())});
}

}  // namespace Orvane
