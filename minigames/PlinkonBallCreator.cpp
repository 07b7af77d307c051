/*
 * Runs balls down a board and reuses them through a pool. RunBall checks its inputs, obtains a
 * decision list, picks a ball, prepares it and starts it. A ball's `move` flag is the only mark of
 * being in use, and the pool search, the pause and speed sweeps and the idle check all read it.
 */
#include "minigames/PlinkonBallCreator.h"

#include <optional>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/templates/Instantiate.h"
#include "minigames/PlinkoCreator.h"
#include "minigames/PlinkoLineDataCreator.h"

namespace Orvane {

std::optional<float> PlinkonBallCreator::ScaleFor(int lines) const {
    switch (lines) {
        case 8: return line8scale;
        case 10: return line10scale;
        case 12: return line12scale;
        default: return std::nullopt;
    }
}

int PlinkonBallCreator::RunBall(int lines, PlinkoCreator* creator, bool ismineBall, int pos, bool hit,
                                BallCallback onHit, BallCallback onHitBouns, BallCallback onMoveComplate) {
    if (!creator) throw Engine::ArgumentError("PlinkonBallCreator.RunBall: no creator given");
    PlinkoNode* top = creator->GetFirstNode();
    if (!top) throw Engine::ArgumentError("PlinkonBallCreator.RunBall: the creator's board has no pegs");
    if (ismineBall && !mineBall) throw Engine::ArgumentError("PlinkonBallCreator.mineBall is not set");
    // The decisions first: a refused outcome leaves the pool and the ids as they were.
    std::vector<bool> decisions = PlinkoLineDataCreator::GetLineData(creator->LineCount, pos, hit);
    const int id = ++ballId;
    PlinkoBall* ball = ismineBall ? mineBall.Get() : GetIdlePlinkoBall();
    ball->transform()->SetParent(creator->transform(), true);
    ball->sceneObject()->SetActive(true);
    // Set after SetParent, so this value is the final local scale.
    if (const std::optional<float> scale = ScaleFor(lines)) ball->transform()->SetLocalScale({*scale, *scale, *scale});
    // ResumeMoveBalls skips balls at rest, so a pause flag left from an earlier run has to be
    // cleared here or the new run would stand still.
    ball->isPause = false;
    // The decisions must be in place before Run, which already chooses the path out of the top
    // peg.
    ball->SetRunData(std::move(decisions));
    ball->Run(moveSpeed, top, std::move(onHit), std::move(onHitBouns), std::move(onMoveComplate));
    ball->ballId = id;
    return id;
}

// A paused ball keeps `move` set, so it is neither reused nor counted as idle. The pause is a
// single sweep, not a mode: a ball run afterwards moves at once.
void PlinkonBallCreator::PauseMoveBalls() {
    for (const Engine::Ref<PlinkoBall>& ball : balls)
        if (PlinkoBall* b = ball.Get(); b && b->move) b->isPause = true;
}

void PlinkonBallCreator::ResumeMoveBalls() {
    for (const Engine::Ref<PlinkoBall>& ball : balls)
        if (PlinkoBall* b = ball.Get(); b && b->move) b->isPause = false;
}

void PlinkonBallCreator::ChangeSpeed(float speed) {
    moveSpeed = speed;
    for (const Engine::Ref<PlinkoBall>& ball : balls)
        if (PlinkoBall* b = ball.Get(); b && b->move) b->moveSpeed = speed;
}

bool PlinkonBallCreator::IsAllBallIdle() const {
    for (const Engine::Ref<PlinkoBall>& ball : balls)
        if (const PlinkoBall* b = ball.Get(); b && b->move) return false;
    const PlinkoBall* mine = mineBall.Get();
    return !(mine && mine->move);
}

// Takes the first resting ball in pool order and does not reserve it: until its `move` flag is
// set, the next call returns the same one. With three balls all moving, a fourth is cloned.
PlinkoBall* PlinkonBallCreator::GetIdlePlinkoBall() {
    for (const Engine::Ref<PlinkoBall>& ball : balls)
        if (PlinkoBall* b = ball.Get(); b && !b->move) return b;
    return CreateBall(nullptr);
}

// The clone is only created and pooled here; RunBall parents, activates and starts it.
PlinkoBall* PlinkonBallCreator::CreateBall(PlinkoNode* /*firstNode*/) {
    if (!plinkoBall) throw Engine::ArgumentError("PlinkonBallCreator.plinkoBall is not set");
    auto* ball = dynamic_cast<PlinkoBall*>(Engine::InstantiateComponent(*plinkoBall));
    if (!ball) throw Engine::ArgumentError("PlinkonBallCreator.plinkoBall could not be cloned");
    balls.emplace_back(ball);
    return ball;
}

}  // namespace Orvane
