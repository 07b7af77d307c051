/*
 * Insets a UI rectangle once, in Awake, when the screen's pixel size exactly matches one of two
 * orientations, scaling the insets by the canvas scaler's reference height.
 */
#include "screen/AutoSetAnchorPosForIphonex.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasScaler.h"

namespace Orvane {

void AutoSetAnchorPosForIphonex::Awake() {
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    const bool portrait = width == kWidth && height == kHeight;
    const bool landscape = width == kHeight && height == kWidth;
    // Leaving before the lookups means other screens log no error for an unset mCanvas.
    if (!portrait && !landscape) return;
    Engine::RectTransform* rect = sceneObject()->rectTransform();
    const Engine::CanvasScaler* scaler = mCanvas ? mCanvas->GetComponent<Engine::CanvasScaler>() : nullptr;
    if (rect == nullptr || scaler == nullptr) {
        Engine::Log::Error("AutoSetAnchorPosForIphonex on '" + sceneObject()->name() +
                           "': needs a UI rectangle and mCanvas with a canvas scaler");
        return;
    }
    // Insets are in reference units: portrait with R = 2436 gives about 132 at top and bottom;
    // landscape with R = 1125 gives 132 at each side and 63 at the bottom.
    const float R = scaler->referenceResolution.y;
    if (portrait) {
        rect->SetOffsetMin({0.0f, R * 0.054187194f});
        rect->SetOffsetMax({0.0f, -R * 0.054187194f});
    } else {
        const float k = R / 1125.0f * 132.0f;
        rect->SetOffsetMin({k, R * 0.056f});
        rect->SetOffsetMax({-k, 0.0f});
    }
}

}  // namespace Orvane
