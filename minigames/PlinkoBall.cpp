/*
 * Moves a plinko ball from peg to peg along waypoints. Run takes the first path, Update moves
 * towards the current waypoint, and CheckNextPosition steps to the next one or, at the path's end,
 * lets SetBallNextTarget choose the next peg. leftRightData must be filled before Run, one
 * decision for each peg on the way.
 */
#include "minigames/PlinkoBall.h"

#include <cstddef>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Orvane {

namespace {
constexpr float kReachDistance = 0.1f;
}

// The factor depends on the waypoint being approached: with moveSpeed 100 the ball goes at 300
// towards waypoint 0 and at 30 towards waypoint 2.
float PlinkoBall::SpeedFactor(int index) {
    static constexpr float kFactors[] = {3.0f, 2.0f, 0.3f, 0.5f, 1.0f, 2.0f};
    return index >= 0 && index < 6 ? kFactors[index] : 1.0f;
}

void PlinkoBall::Run(float moveSpeed_, PlinkoNode* node_, BallCallback onHit_, BallCallback onHitBouns_,
                     BallCallback onMoveComplate_) {
    moveSpeed = moveSpeed_;
    node = node_;
    onHit = std::move(onHit_);
    onHitBouns = std::move(onHitBouns_);
    onMoveComplate = std::move(onMoveComplate_);
    ballLineIndex = 0;
    moveLine = 0;
    move = true;
    if (leftRightData.empty()) return Fail("it has no decisions");
    isLeftNode = leftRightData[0];
    // Only the first path places the ball directly on its first waypoint; on later paths it
    // travels there.
    if (TakePath()) transform()->SetPosition(targetPosition);
}

void PlinkoBall::Update() {
    if (!move || isPause) return;
    const float speed = moveSpeed * SpeedFactor(ballLineIndex);
    Engine::Transform* t = transform();
    t->SetPosition(Engine::Vector3::MoveTowards(t->position(), targetPosition, speed * Engine::Time::deltaTime()));
    CheckNextPosition();
}

void PlinkoBall::CheckNextPosition() {
    if (Engine::Vector3::Distance(transform()->position(), targetPosition) >= kReachDistance) return;
    ++ballLineIndex;
    // Reaching waypoint 0 counts as hitting the peg, so the blink and the hit callback come once
    // per path.
    if (ballLineIndex == 1) {
        PlinkoNode* peg = node.Get();
        if (!peg) return Fail("its peg is gone");
        peg->ShowBlink();
        Report(peg->isSpecial ? onHitBouns : onHit);
        if (!move || node.Get() != peg) return;  // a callback stopped or restarted the ball
    }
    if (ballLineIndex >= static_cast<int>(ballLines.size())) return SetBallNextTarget();
    Engine::SceneObject* waypoint = ballLines[static_cast<std::size_t>(ballLineIndex)].Get();
    if (!waypoint) return Fail("waypoint " + std::to_string(ballLineIndex) + " of its path is gone");
    targetPosition = waypoint->transform()->position();
}

void PlinkoBall::SetBallNextTarget() {
    PlinkoNode* peg = node.Get();
    if (!peg) return Fail("its peg is gone");
    PlinkoNode* next = peg->GetNext(isLeftNode);
    if (!next) {
        // Stopped and hidden before the report, so a callback that calls Run again keeps the ball
        // moving.
        move = false;
        sceneObject()->SetActive(false);
        Report(onMoveComplate);
        return;
    }
    ++moveLine;
    // Checked after the end of the board, so the last peg needs no further decision: a way over 3
    // pegs uses indexes 0 to 2, and with only 2 decisions the ball fails at the third.
    if (moveLine >= static_cast<int>(leftRightData.size()))
        return Fail("it has " + std::to_string(leftRightData.size()) + " decisions, too few for the board");
    node = next;
    isLeftNode = leftRightData[static_cast<std::size_t>(moveLine)];
    TakePath();
}

bool PlinkoBall::TakePath() {
    PlinkoNode* peg = node.Get();
    if (!peg) {
        Fail("it has no peg");
        return false;
    }
    ballLines = peg->GetLines(isLeftNode);
    ballLineIndex = 0;
    Engine::SceneObject* first = ballLines.empty() ? nullptr : ballLines.front().Get();
    if (!first) {
        Fail(std::string("the ") + (isLeftNode ? "left" : "right") + " path of its peg has no first waypoint");
        return false;
    }
    targetPosition = first->transform()->position();
    return true;
}

// Stops the ball where it is, still active, and makes no callback; the log names the peg.
void PlinkoBall::Fail(const std::string& why) {
    move = false;
    const PlinkoNode* peg = node.Get();
    Engine::Log::Error("PlinkoBall " + std::to_string(ballId) + " stopped at peg '" +
                       (peg ? peg->sceneObject()->name() : std::string("<none>")) + "': " + why);
}

}  // namespace Orvane
