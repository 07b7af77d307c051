#pragma once
// The reel appearance and disappearance timings and easing curves both reel creators
// publish for the scripts (the host reads them only to copy them: SlotCommonCreator's
// CopyCurve takes all of them from a ThalorReelCreator). An empty curve is "none".
#include "engine/templates/AnimationCurve.h"

namespace Orvane {

struct ReelTimings {
    float reelTimeInterval = 0.04f;
    float reelDisappearTimeInterval = 0.04f;
    float waitDisappearReelTime = 1.0f;
    float waitFastDisappearReelTime = 1.0f;
    float showSymbolTimeInterval = 0.05f;
    float disappearSymbolTimeInterval = 0.04f;
    float showTimeLength = 0.75f;
    Engine::AnimationCurve showCurve;
    float disappearTimeLength = 0.75f;
    Engine::AnimationCurve disappearCurve;
    float showFastTimeLength = 0.75f;
    Engine::AnimationCurve showwFastCurve;
    float disappearFastTimeLength = 0.75f;
    Engine::AnimationCurve disappearFastCurve;
    float waitForBoomEffect = 0.4f;
    float showBoomEffectTimeLength = 0.5f;
    float reelStopWaitShowPaytable = 1.2f;
};

}  // namespace Orvane
