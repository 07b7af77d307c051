/*
 * Computes the UI unit to pixel factor from the scaler's settings and the given screen size,
 * storing nothing. Two modes return at once; the screen-ratio mode goes on to the checks and
 * matching below.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"

namespace Engine {

float CanvasScaler::ComputeScaleFactor(const Vector2& screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            Runtime* rt = Runtime::TryCurrent();
            const float dpi = rt ? rt->device().dpi : 0.0f;
            return (dpi > 0.0f ? dpi : kFallbackScreenDpi) / kPointsPerInch;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    const float rw = screen.x / referenceResolution.x;
    const float rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(rw);
    const float logH = std::log2(rh);
    // Blending logarithms lets opposite ratios cancel: rw = 2, rh = 0.5 and t = 0.5 give 2^0 = 1,
    // where a plain average would give 1.25.
    return std::pow(2.0f, logW + (logH - logW) * t);
}

}  // namespace Engine
