#pragma once
// One plinko ball following a decision list down the pegs.
//
// Run() puts the ball on the first waypoint of the top peg's chosen path. Every frame while
// it moves and is not paused it goes towards the current waypoint at `moveSpeed` x a factor
// by waypoint index (0: 3, 1: 2, 2: 0.3, 3: 0.5, 4: 1, 5: 2, then 1) x the frame time; within
// 0.1 of it, it aims at the next waypoint. Reaching a peg's first waypoint (the peg itself)
// blinks the peg and reports onHitBouns(ballId) for the bonus peg, onHit(ballId) for any
// other; past a path's last waypoint the ball takes the next peg's path by the next
// decision, or, below the last line, stops, hides and reports onMoveComplate(ballId).
// Unset callbacks are skipped.
//
// A path with no waypoints (or a freed one), a missing peg or a decision list too short
// stops the ball with an error line naming the peg: no further frame repeats the fault and
// no completion is reported for it. A path of a single waypoint reports its peg's hit
// before the ball moves on (or finishes), never after the completion.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "minigames/PlinkoNode.h"

namespace Orvane {

class PlinkoBall : public Engine::Behaviour {
public:
    using BallCallback = std::function<void(int)>;

    float moveSpeed = 0.0f;
    Engine::Vector3 targetPosition;
    bool move = false;
    PlinkoNode::Waypoints ballLines;
    int ballLineIndex = 0;
    Engine::Ref<PlinkoNode> node;
    bool isLeftNode = false;
    BallCallback onMoveComplate;
    BallCallback onHitBouns;
    BallCallback onHit;
    int moveLine = 0;
    int ballId = 0;
    bool isPause = false;
    std::vector<bool> leftRightData;

    bool Move() const { return move; }
    void SetMove(bool value) { move = value; }
    bool IsRuning() const { return move; }
    void SetPause() { isPause = true; }
    void SetResume() { isPause = false; }
    void SetRunData(std::vector<bool> data) { leftRightData = std::move(data); }

    void Run(float moveSpeed_, PlinkoNode* node_, BallCallback onHit_, BallCallback onHitBouns_,
             BallCallback onMoveComplate_);
    void CheckNextPosition();
    void SetBallNextTarget();

    /// The speed factor at waypoint index `index`.
    static float SpeedFactor(int index);

protected:
    void Update() override;

private:
    /// Takes the current peg's path on the current side and aims at its first waypoint;
    /// false (the ball stopped with an error) when that cannot be done.
    bool TakePath();
    void Fail(const std::string& why);
    void Report(const BallCallback& callback) const {
        if (callback) callback(ballId);
    }
};

}  // namespace Orvane
