#pragma once
// The themed game's reel grid: the same shape as SlotCommonCreator's (Create parks the
// reel template as "Reel_1" under this creator, then makes reelCount reels "Reel_i" under
// ReelParent side by side, each with reelItemCount symbols "Symbol_i" stacked upwards in
// reversed sibling order), and every made reel and symbol gets this creator as `creator`.
// The timing values and curves are for the scripts and for SlotCommonCreator.CopyCurve.
// Failures are logged naming this creator's path; nothing half-built is left.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "slots/ReelTimings.h"

namespace Orvane {

class ThalorReel;
class ThalorSymbol;

class ThalorReelCreator : public Engine::Behaviour, public ReelTimings {
public:
    Engine::Ref<ThalorSymbol> symbolTemplate;
    Engine::Ref<ThalorReel> reelTemplate;
    int reelCount = 6;
    int reelItemCount = 5;
    int reelWidth = 0;
    Engine::Ref<Engine::Transform> ReelParent;

    void Create();
    void AddSymbol(ThalorReel* reel, float symbolHight);
};

}  // namespace Orvane
