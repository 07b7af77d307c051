#pragma once
// The simpler reel model: SlotReelMgr holds the settings its reels share, SlotReelConfig
// is one reel of symbols of differing heights, SlotRespinConfig the respin curves.
//
// SlotReelConfig.Init(): copies the curves (not endCurve), speeds and symbol sizes from
//   reelMgr, then lays the symbols out around the middle one (index n / 2) with their
//   bottom edges touching: the middle at y 0, those below at -(height x cells below), those
//   above from the middle's top up; each is resized with SetHight(_, symbolHeight).
// SlotReelConfig.Play(): the first spin step, a tween of the reel's own local y by
//   -(symbolHeight x symbls[1].symbolMultpl) over startSpeed seconds eased by startCurve
//   (the tween's default ease while that curve is empty), played once and not kept.
// A missing reelMgr or symbol, or fewer symbols than needed (Init 1, Play 2), is logged
// as an error naming the reel's path, and nothing moves.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/templates/AnimationCurve.h"
#include "slots/Symbol.h"

namespace Orvane {

class SlotReelMgr : public Engine::Behaviour {
public:
    int reelCount = 0;
    float reelWidth = 0;
    float symbolHeight = 0;
    float symbolWidth = 0;
    float playDelay = 0;
    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve wild3Curve;
    float startSpeed = 0;
    float loopSpeed = 0;
    float endSpeed = 0;
    bool isStop = false;
};

class SlotReelConfig : public Engine::Behaviour {
public:
    Engine::Ref<SlotReelMgr> reelMgr;
    std::vector<Engine::Ref<Symbol>> symbls;
    float symbolHeight = 0;
    float symbolWidth = 0;
    float startSpeed = 0;
    float loopSpeed = 0;
    float endSpeed = 0;
    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve endCurve;
    Engine::AnimationCurve wild3Curve;
    int index = 0;

    void Init();
    void Play();

private:
    bool CheckSymbols(const char* operation, std::size_t needed) const;
};

class SlotRespinConfig : public Engine::Behaviour {
public:
    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve endCurve;
};

}  // namespace Orvane
