#pragma once
// The plinko board's pieces: one peg (PlinkoNode) and the two looks of the bonus peg
// (PlinkoSpecialNode).
//
// A peg's `leftLines` and `rightLines` are the waypoints of the path from the peg down to
// its left or right successor (`nextLeft`, `nextRigth`; none on the last line), in travel
// order, the first at the peg itself. `column` holds the peg's line (1 at the top) and `row`
// its position within the line (1 at the left).
#include <vector>

#include "effects/PlayBlink.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Orvane {

class PlinkoNode : public Engine::Behaviour {
public:
    using Waypoints = std::vector<Engine::Ref<Engine::SceneObject>>;

    Waypoints leftLines;
    Waypoints rightLines;
    Engine::Ref<Engine::SceneObject> left;
    Engine::Ref<Engine::SceneObject> right;
    Engine::Ref<PlinkoNode> nextLeft;
    Engine::Ref<PlinkoNode> nextRigth;
    Engine::Ref<PlayBlink> bink;
    int column = 0;
    int row = 0;
    bool isSpecial = false;

    /// Plays the peg's blink (nothing when it has none).
    void ShowBlink();
    PlinkoNode* GetNext(bool isLeft) const { return isLeft ? nextLeft.Get() : nextRigth.Get(); }
    const Waypoints& GetLines(bool isLeft) const { return isLeft ? leftLines : rightLines; }
    void SetData(int column_, int row_) {
        column = column_;
        row = row_;
    }
};

class PlinkoSpecialNode : public Engine::Behaviour {
public:
    Engine::Ref<Engine::SceneObject> normal;
    Engine::Ref<Engine::SceneObject> special;

    /// Activates `normal` and deactivates `special`; ShowSpecial the opposite.
    void ShowNormal();
    void ShowSpecial();
};

}  // namespace Orvane
