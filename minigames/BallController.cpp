/*
 * Runs a keno draw. RunALottery clears the previous balls, builds new ones and gives them their
 * number, route, speed and look through BallMovement::Init. StartMove, a separate task, then
 * activates them in turn, and from there BallMovement moves each ball and makes the end callback.
 * The sprites asked for in Awake must have arrived before a draw with balls can use them.
 */
#include "minigames/BallController.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

#include "effects/SoundPlayerManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/templates/Instantiate.h"
#include "minigames/BallMovement.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

namespace {

/// The shortest text that reads back as `value` ("16", "0.5").
std::string ShortFloat(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// Turns an unset track point into an error that names it, such as "BallController.midPos is not
// set", before the reference is used.
Engine::Vector3 WorldPosition(const Engine::Ref<Engine::Transform>& t, const char* field) {
    if (!t) throw Engine::ArgumentError(std::string("BallController.") + field + " is not set");
    return t->position();
}

}  // namespace

void BallController::Awake() {
    sprites.clear();
    ResourcesManager* resources = ResourcesManager::Instance();
    for (int k = 6; k <= 10; ++k) {
        // A delivery after this component is gone is dropped.
        Engine::Ref<BallController> self(this);
        resources->GetSpriteSync(
            kSpriteBundle, "keno_ball0" + std::to_string(k),
            [self](Engine::Sprite* sprite, const std::string&) {
                // A null sprite leaves no gap, so an index into this list is a place in the order
                // of delivery, not k - 6.
                if (BallController* controller = self.Get(); controller && sprite) controller->sprites.emplace_back(sprite);
            },
            kRequester);
    }
}

void BallController::Init() {
    // The layer doubles as the done mark: while it is set, later changes to time or the track
    // points do not alter speed.
    if (_backgroundLayer) return;
    Engine::SceneObject* root = Engine::SceneObject::Find(kRootName);
    if (!root || root->transform()->childCount() == 0)
        throw Engine::NotFoundError(std::string("BallController.Init: no scene object \"") + kRootName +
                                    "\" with a child");
    _backgroundLayer = root->transform()->GetChild(0);
    const float d1 = Engine::Vector3::Distance(WorldPosition(startPos, "startPos"), WorldPosition(midPos, "midPos"));
    const float d2 = Engine::Vector3::Distance(WorldPosition(midPos, "midPos"), WorldPosition(endPos, "endPos"));
    // With a track of 10 units, time = 1 and a fixed step of 0.02 s this is 10 / 50 = 0.2 units
    // per step.
    speed = (d1 + d2) / (time / Engine::Time::fixedDeltaTime());
    Engine::Log::Info("speed = " + ShortFloat(speed));
    Engine::Log::Info("localScale = " + ShortFloat(_backgroundLayer->localScale().x));
}

void BallController::RunALottery(const std::vector<int>& lottery, MoveEndCallback onMoveEnd, bool isAuto,
                                 const std::vector<int>& randomArray) {
    Init();
    _isAuto = isAuto;
    // The old release task is stopped first, so it cannot activate more balls of the draw being
    // destroyed.
    StopAllTasks();
    for (const Engine::Ref<Engine::SceneObject>& ball : _ballList)
        if (Engine::SceneObject* object = ball.Get()) Engine::Destroy(object);
    _ballList.clear();
    if (!lottery.empty() && !ballPrefab) throw Engine::ArgumentError("BallController.ballPrefab is not set");
    if (!lottery.empty() && !ballParent) throw Engine::ArgumentError("BallController.ballParent is not set");
    const float scale = _backgroundLayer->localScale().x;
    // speed itself stays unchanged, so repeated automatic draws do not compound the multiple.
    const float ballSpeed = _isAuto ? speed * speedMultiple : speed;
    const float ballRotateSpeed = _isAuto ? rotateSpeed * rotateSpeedMultiple : rotateSpeed;
    for (std::size_t i = 0; i < lottery.size(); ++i) {
        const std::string name = "ball_" + std::to_string(i);
        // A missing entry becomes -1, so one range test covers it too. The index must fit both
        // lists: with 5 sprites and 4 colours, an index of 4 is refused.
        const int pick = i < randomArray.size() ? randomArray[i] : -1;
        if (pick < 0 || static_cast<std::size_t>(pick) >= sprites.size() ||
            static_cast<std::size_t>(pick) >= colors.size())
            throw Engine::ArgumentError("BallController.RunALottery: " + name + " has no look (randomArray index " +
                                        (i < randomArray.size() ? std::to_string(pick) : std::string("missing")) +
                                        ", " + std::to_string(sprites.size()) + " sprites, " +
                                        std::to_string(colors.size()) + " colours)");
        Engine::SceneObject* ball = Engine::Instantiate(*ballPrefab, ballParent.Get());
        ball->SetName(name);
        ball->transform()->SetPosition(WorldPosition(startPos, "startPos"));
        auto* rect = dynamic_cast<Engine::RectTransform*>(ball->transform());
        const float width = rect ? rect->sizeDelta().x : 0.0f;
        // A ball 80 wide at scale 0.5 with i = 3 ends 120 units left of endPos. Without a
        // RectTransform the width is 0 and the balls share endPos.
        const Engine::Vector3 end =
            WorldPosition(endPos, "endPos") - Engine::Vector3(width * static_cast<float>(i) * scale, 0.0f, 0.0f);
        if (BallMovement* movement = ball->GetComponent<BallMovement>())
            movement->Init(lottery[i], onMoveEnd, WorldPosition(midPos, "midPos"), end, ballRotateSpeed, ballSpeed,
                           sprites[static_cast<std::size_t>(pick)].Get(), colors[static_cast<std::size_t>(pick)]);
        // Listed at once, so if a later ball raises an error the next draw still finds and
        // destroys this one.
        _ballList.emplace_back(ball);
    }
    StartTask(StartMove());
}

// The children are taken once, after the wait, leaving out those whose destruction is
// still pending: a draw started between frames has its predecessors freed only at the end
// of the next frame, and counting them would release dying balls and skip new ones.
Engine::Task BallController::StartMove() {
    co_await Engine::NextFrame{};
    std::vector<Engine::Ref<Engine::SceneObject>> release;
    // ballParent may be unset after an empty draw, which does not require it; nothing is released
    // then.
    for (int i = 0; ballParent && i < ballParent->childCount(); ++i) {
        Engine::SceneObject* child = ballParent->GetChild(i)->sceneObject();
        if (!child->IsDestroyRequested()) release.emplace_back(child);
    }
    for (const Engine::Ref<Engine::SceneObject>& child : release) {
        if (!child) continue;
        if (SoundPlayerManager* player = SoundPlayerManager::Instance()) player->PlayGameSound(kSoundBundle, kReleaseSound);
        // Activation starts the ball, since BallMovement sets its moving flag in OnEnable.
        child->SetActive(true);
        co_await Engine::WaitForSeconds{_isAuto ? autoIntervals : intervals};
    }
}

}  // namespace Orvane
