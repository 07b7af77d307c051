/*
 * Switches the whole UI between a landscape and a portrait setup: screen orientation, allowed
 * rotations, canvas reference sizes and the limits of the listed safe areas change together. Start
 * applies the landscape sizes and then runs HengPing or ShuPing, which sets them again for the
 * chosen mode.
 */
#include "screen/ScreenResolutionRatio.h"

#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"

namespace Orvane {

namespace {

// The right landscape comes before the left one here; four bools in a row give no compile error
// when swapped.
void Allow(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft) {
    Engine::Screen::SetAutorotateToPortrait(portrait);
    Engine::Screen::SetAutorotateToPortraitUpsideDown(portraitUpsideDown);
    Engine::Screen::SetAutorotateToLandscapeRight(landscapeRight);
    Engine::Screen::SetAutorotateToLandscapeLeft(landscapeLeft);
}

}  // namespace

void ScreenResolutionRatio::Start() {
    SetScalers(static_cast<float>(standardHight), static_cast<float>(standardWidth), 1.0f);
    SetLand(false);
    if (InitStateHengping) HengPing();
    else ShuPing();
}

void ScreenResolutionRatio::HengPing() {
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::LandscapeLeft);
    Allow(false, false, true, true);
    Engine::Screen::SetSleepTimeout(Engine::DeviceProfile::NeverSleep);
    height = testHight;
    width = testWidth;
    SetScalers(static_cast<float>(standardHight), static_cast<float>(standardWidth), 1.0f);
    SetLand(false);
}

void ScreenResolutionRatio::ShuPing() {
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::Portrait);
    Allow(true, true, false, false);
    Engine::Screen::SetSleepTimeout(Engine::DeviceProfile::NeverSleep);
    height = testWidth;
    width = testHight;
    SetScalers(static_cast<float>(standardWidth), static_cast<float>(standardHight), 0.0f);
    // True stands for portrait here: it gives the safe areas the 1080 x 2400 limits.
    SetLand(true);
}

void ScreenResolutionRatio::OpenAutoRoation() {
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::AutoRotation);
    Allow(true, true, true, true);
}

void ScreenResolutionRatio::CloseAutoRoation() {
    // Goes to portrait from either mode and changes rotation only; scalers, height, width and
    // safe-area limits stay, so a full switch needs ShuPing.
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::Portrait);
    Allow(true, true, false, false);
}

void ScreenResolutionRatio::SetScalers(float referenceWidth, float referenceHeight, float match) {
    for (const Engine::Ref<Engine::CanvasScaler>& scaler : canvasScalers) {
        if (!scaler) continue;
        scaler->referenceResolution = {referenceWidth, referenceHeight};
        scaler->matchWidthOrHeight = match;
    }
}

void ScreenResolutionRatio::SetLand(bool island) {
    for (const Engine::Ref<SafeArea>& area : safeAreas)
        if (area) area->SetLand(island);
}

}  // namespace Orvane
