#pragma once
// Builds the plinko peg board: `LineCount` lines under `ItemParent`, line L holding L pegs
// cloned from `template`, named "L_p" (e.g. 5_3), at (gapWidth x (2(p - 1) - (L - 1)),
// areaHight / 2 - gapHight x (L - 1), 0) in ItemParent, so line 1 is at the top edge of the
// area and each line is centred on x = 0. Peg (L, p) leads left to (L + 1, p) and right to
// (L + 1, p + 1). Peg 5_3 is the bonus peg (`isSpecial`, recorded in `special` and
// `specailNode`). Clear() before building again: links are found by name among all children
// of ItemParent.
//
// Create raises ArgumentError when `template` or `ItemParent` is unset, and CreateLink raises
// NotFoundError naming a successor peg that is missing (instead of leaving a peg in the
// middle of the board that would end a ball's fall early).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/RectTransform.h"
#include "minigames/PlinkoNode.h"

namespace Orvane {

class PlinkonBallCreator;

class PlinkoCreator : public Engine::Behaviour {
public:
    int LineCount = 0;
    Engine::Ref<Engine::Transform> ItemParent;
    /// The peg template (`template` for templates and scripts).
    Engine::Ref<PlinkoNode> template_;
    float gapWidth = 100.0f;
    float gapHight = 100.0f;
    Engine::Ref<PlinkonBallCreator> ballCreator;
    /// ItemParent's UI rectangle; the area is its size (size-delta).
    Engine::Ref<Engine::RectTransform> rect;
    float areaWidth = 0.0f;
    float areaHight = 0.0f;
    Engine::Ref<PlinkoNode> firstNode;
    Engine::Ref<Engine::Transform> special;
    Engine::Ref<PlinkoSpecialNode> specailNode;

    /// Takes ItemParent's UI rectangle and its width and height (none and 0 x 0 when
    /// ItemParent is a plain transform).
    void InitRect();
    void Create();
    /// Line `line`, pegs on the even slots of 0 .. allCount - 1.
    void CreateLine(int line, int allCount);
    void CreateLink();
    /// Destroys every child of ItemParent at once.
    void Clear();
    void Run();
    /// The top peg (the first child of ItemParent), cached; none on an empty board.
    PlinkoNode* GetFirstNode();

    static constexpr int kBonusLine = 5;
    static constexpr int kBonusPosition = 3;
};

}  // namespace Orvane
