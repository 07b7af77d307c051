#pragma once
// Drives a UI skeletal animation and a multiplier label that can fly to a target.
//
// `times` (the first rich-text label among this object and its descendants, inactive ones
// included) and `flyTool` (the first FlyTool found the same way) are looked up when the
// component awakes, unless the scene set them already.
//   PauseSkeletonAnimation()   the empty animation, mix 0, on every track from 0 up to and
//                              including the skeleton data's animation count
//   PlaySkeletonAnimation(n)   animation n on track 1, looping (track 0 untouched); logs
//                              "skelecionGraphic == null" without a skeletal graphic; an
//                              animation the data lacks raises ArgumentError
//   SetTimes(content)          the label's text
//   FlyPos(tarPos, time, cb)   flyTool flies from where it is to tarPos; at the end the
//                              label goes back to local (0, 0, 0) with an empty text, then
//                              `cb` runs. Without a fly tool an error is logged and nothing
//                              flies (no callback).
#include <string>

#include "effects/FlyTool.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Text.h"

namespace Orvane {

class SkelecionGraphicUtil : public Engine::Behaviour {
public:
    Engine::Ref<Engine::SkeletonGraphic> skelecionGraphic;
    Engine::Ref<Engine::RichTextLabel> times;
    Engine::Ref<FlyTool> flyTool;

    void PauseSkeletonAnimation();
    void PlaySkeletonAnimation(const std::string& name);
    void SetTimes(const std::string& content);
    void FlyPos(const Engine::Vector3& tarPos, float time, FlyCallback oncomplate);

protected:
    void Awake() override;
};

}  // namespace Orvane
