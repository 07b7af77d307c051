#pragma once
// A fly tool (FlyToolBase.h) whose flights follow the keyframe curve `curve` (progress over
// normalised time; set in the scene). Disabling the component cancels the stored flight.
// An empty curve reads as 0 everywhere: the object stays at the start until the flight
// ends and snaps onto the target.
#include "effects/FlyToolBase.h"
#include "engine/templates/AnimationCurve.h"

namespace Orvane {

class FlyToolAnimationCurve : public FlyToolBase {
public:
    Engine::AnimationCurve curve;

    using FlyToolBase::FlyTF;
    using FlyToolBase::FlyTFRandom;

protected:
    FlyEasing Easing() const override { return curve; }
    void OnDisable() override { CancelFly(); }
};

}  // namespace Orvane
