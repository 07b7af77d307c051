#pragma once
// A fly tool (FlyToolBase.h) with world and local flights only, eased by the keyframe curve
// `Curve` (set in the scene). Dispose() cancels the stored flight. Disabling the component
// leaves its flight running; destroying the object still ends it without a callback.
#include "effects/FlyToolBase.h"
#include "engine/templates/AnimationCurve.h"

namespace Orvane {

class FlyCurveTool : public FlyToolBase {
public:
    Engine::AnimationCurve Curve;

    /// As CancelFly: the object stays where it is and the completion never runs.
    void Dispose() { CancelFly(); }

protected:
    FlyEasing Easing() const override { return Curve; }
};

}  // namespace Orvane
