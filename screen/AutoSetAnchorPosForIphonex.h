#pragma once
// Fixed insets for the iPhone X screen, applied once when the component is created. With R
// the reference height of `mCanvas`'s canvas scaler:
//   1125 x 2436 (portrait): offsets min (0, R x 0.054187194), max (0, -R x 0.054187194)
//                           (132 / 2436 of the height at the top and the bottom)
//   2436 x 1125 (landscape): offsets min (k, R x 0.056), max (-k, 0), k = R / 1125 x 132
// Any other screen is left alone. On an iPhone X screen without the canvas or its scaler
// an error is logged and the rectangle is left alone.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace Orvane {

class AutoSetAnchorPosForIphonex : public Engine::Behaviour {
public:
    static constexpr int kWidth = 1125;
    static constexpr int kHeight = 2436;

    Engine::Ref<Engine::Canvas> mCanvas;

protected:
    void Awake() override;
};

}  // namespace Orvane
