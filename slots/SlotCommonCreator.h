#pragma once
// Builds the reel grid from a reel template and a symbol template, and carries the timing
// values and curves the scripts read to run spins, cascades and effects.
//
// Create():  the reel template moves under this creator as "Reel_1" at the origin (it is
//            not one of the grid's reels); then reelCount clones "Reel_1".."Reel_N" stand
//            under ReelParent at x = i x (reel template width), each filled by AddSymbol
//            with the symbol template's height.
// AddSymbol(reel, h): reelItemCount clones "Symbol_1".."Symbol_N" at y = i x h, each made
//            the reel's first child (so the children end reversed), appended to its list.
// CopyCurve(): the four curves and thirteen timings from `creator`; the cascade timings stay.
// A missing template (or one without a UI rectangle), reel or creator is logged as an
// error naming this creator's path, and nothing is made; a build that fails part-way
// destroys what it made.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "slots/CommonSlotSymbol.h"
#include "slots/CommonSlotSymbolList.h"
#include "slots/ReelTimings.h"

namespace Orvane {

class ThalorReelCreator;

class SlotCommonCreator : public Engine::Behaviour, public ReelTimings {
public:
    Engine::Ref<ThalorReelCreator> creator;
    Engine::Ref<CommonSlotSymbol> symbolTemplate;
    Engine::Ref<CommonSlotSymbolList> reelTemplate;
    int reelCount = 6;
    int reelItemCount = 5;
    int reelWidth = 0;
    Engine::Ref<Engine::Transform> ReelParent;
    float StableToClearTime = 1.0f;
    float ClearToFiLLTime = 1.0f;
    float afterClearSameSymbolInTime = 1.0f;
    Engine::AnimationCurve afterClearSameSymbolInCurve;
    float freespinFinishToResultPanel = 1.0f;

    void Create();
    void AddSymbol(CommonSlotSymbolList* reel, float symbolHight);
    void CopyCurve();
};

}  // namespace Orvane
