#pragma once
// Flies this component's object from a start to a target (FlyToolBase.h) eased by `ease`
// (default in-out circular). Disabling the component (which destroying its object does)
// cancels the stored flight, as CancelFly.
//
//     flyTool->FlyPos(from, to, 0.5f, [] { /* landed */ });
//     flyTool->CompleteFly();   // land now: snap and call back
#include "effects/FlyToolBase.h"
#include "engine/tween/Ease.h"

namespace Orvane {

class FlyTool : public FlyToolBase {
public:
    Engine::Ease ease = Engine::Ease::InOutCirc;

    using FlyToolBase::CancelFly;
    using FlyToolBase::CompleteFly;
    using FlyToolBase::FlyTF;
    using FlyToolBase::FlyTFRandom;

protected:
    FlyEasing Easing() const override { return ease; }
    void OnDisable() override { CancelFly(); }
};

}  // namespace Orvane
