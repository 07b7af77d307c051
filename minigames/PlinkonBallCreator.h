#pragma once
// The plinko ball pool and the entry point RunBall.
//
// RunBall(lines, creator, ismineBall, pos, hit, onHit, onHitBouns, onMoveComplate) drops one
// ball from the creator's top peg and returns its id (ids grow by one per call, shared by
// the player's ball and pooled balls): the player's ball `mineBall` when `ismineBall`, else
// an idle pooled ball (the pool grows by clones of `plinkoBall`, never shrinks). The ball
// goes under the creator's object (keeping its world place), is activated, scaled by
// `line8scale` / `line10scale` / `line12scale` for 8 / 10 / 12 lines (left as it is for any
// other count), and follows GetLineData(creator.LineCount, pos, hit).
// Pause, resume and speed changes touch the moving pooled balls only; IsAllBallIdle also
// asks the player's ball. A ball or template left unset raises ArgumentError naming it.
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "minigames/PlinkoBall.h"

namespace Orvane {

class PlinkoCreator;

class PlinkonBallCreator : public Engine::Behaviour {
public:
    using BallCallback = PlinkoBall::BallCallback;

    Engine::Ref<PlinkoBall> plinkoBall;
    Engine::Ref<PlinkoBall> mineBall;
    float moveSpeed = 5.0f;
    float line8scale = 1.0f;
    float line10scale = 1.2f;
    float line12scale = 1.4f;
    int ballId = 0;
    std::vector<Engine::Ref<PlinkoBall>> balls;

    int RunBall(int lines, PlinkoCreator* creator, bool ismineBall, int pos, bool hit, BallCallback onHit,
                BallCallback onHitBouns, BallCallback onMoveComplate);
    void PauseMoveBalls();
    void ResumeMoveBalls();
    void ChangeSpeed(float speed);
    bool IsAllBallIdle() const;
    PlinkoBall* GetIdlePlinkoBall();
    /// A clone of `plinkoBall` at the scene root, appended to `balls` (`firstNode` is not used).
    PlinkoBall* CreateBall(PlinkoNode* firstNode);

private:
    /// The ball scale for a board of `lines` lines; none for counts without one.
    std::optional<float> ScaleFor(int lines) const;
};

}  // namespace Orvane
