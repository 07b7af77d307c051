#pragma once
// Scales a root canvas to the screen.
//
//   ConstantPixelSize   the factor is `scaleFactor`
//   ScaleWithScreenSize by the screen's ratio to `referenceResolution`:
//     MatchWidthOrHeight  2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight)
//     Expand              min(w / refW, h / refH)
//     Shrink              max(w / refW, h / refH)
//   ConstantPhysicalSize UI units are points: the device's dpi / 72 (96 dpi when unknown)
// The canvas applies the factor each frame (see Canvas).
#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"

namespace Engine {

class CanvasScaler : public Behaviour {
public:
    static constexpr float kPointsPerInch = 72.0f;
    static constexpr float kFallbackScreenDpi = 96.0f;

    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    CanvasScaler() = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;

    /// The factor for a screen of `screen` pixels.
    float ComputeScaleFactor(const Vector2& screen) const;
};

}  // namespace Engine
