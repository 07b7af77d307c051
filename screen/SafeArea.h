#pragma once
// A self-driven safe panel: on every fixed physics step (CheckLogic) its rectangle `rect`
// (this object's own when unset) is anchored inside the screen's safe part for the limits
// of the current orientation, its size and offsets are zeroed, and the single ScreenBlack
// sizes its bars around it.
//
// island true (portrait) compares height / width ratios: the limits Max_Screen_Hight /
// Max_Screen_Width and Min_Screen_Hight / Min_Screen_Width, r = screen height / width,
// d = (screen height - safe-area height) / screen height:
//   within the limits: anchors (0, d) .. (1, 1 - d)
//   r above the maximum: m = (1 - maxR / r) / 2, anchors (0, m + d) .. (1, 1 - m - d)
//   r below the minimum: m = (1 - r / minR) / 2, anchors (m, d) .. (1 - m, 1 - d)
// island false (landscape) compares width / height ratios with r = safe-area width /
// height and f = safe-area width / screen width:
//   within: anchors (1 - f, 0) .. (f, 1)
//   above: m = (1 - maxR / r) / 2, anchors (m, 0) .. (1 - m, 1)
//   below: m = (1 - r / minR) / 2, anchors (0, m) .. (1, 1 - m)
// SetLand(true) sets the limits to 1080 x 2400 and 768 x 1024 (width x height), SetLand(false)
// to 2400 x 1080 and 1024 x 768; neither changes `island`.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"

namespace Orvane {

class SafeArea : public Engine::Behaviour {
public:
    Engine::Ref<Engine::RectTransform> rect;
    bool island = false;
    int Max_Screen_Width = 2400;
    int Max_Screen_Hight = 1080;
    int Min_Screen_Width = 1024;
    int Min_Screen_Hight = 768;

    void SetLand(bool island);
    void CheckLogic();

protected:
    void FixedUpdate() override { CheckLogic(); }
};

}  // namespace Orvane
