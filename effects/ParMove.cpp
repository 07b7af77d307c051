/*
 * Plays a burst along set points and then a flight to the target, as a task. Play resets the
 * object, ends what an earlier run left and starts Run, which leaves its tweens in members so that
 * the next Play can kill them.
 */
#include "effects/ParMove.h"

#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/ShortcutExtensions.h"

namespace Orvane {

using Engine::ShortcutExtensions;
using Engine::Vector3;

namespace {
constexpr int kParMoveSamplesPerSegment = 10;
}  // namespace

void ParMove::Start() {
    // Play calls this too, so the flag keeps a later Start from capturing a position in mid-burst.
    if (initCaptured_) return;
    initPosition = transform()->position();
    initCaptured_ = true;
}

void ParMove::KillTweens() {
    for (auto* tween : {&bornTweenPath, &flyTweenPath})
        if (*tween) (*tween)->Kill();
    // The burst's scale tween goes too, so a restart does not inherit a growing scale.
    if (bornScale_) bornScale_->Kill();
    bornScale_.reset();
}

void ParMove::Play(Engine::Transform*) {
    Start();
    transform()->SetPosition(initPosition);
    transform()->SetLocalScale(Vector3(kBornScale, kBornScale, 1.0f));
    KillTweens();
    // An old Run still in its wait would otherwise wake and kill the new burst.
    StopAllTasks();
    StartTask(Run());
}

Engine::Task ParMove::Run() {
    path.clear();
    for (const auto& point : bornFlayPonts)
        if (point) path.push_back(point->localPosition());
    Engine::Transform& object = *transform();
    bornTweenPath = ShortcutExtensions::DOLocalPath(object, path, bornTweenTime, bornPathType,
                                                    Engine::PathMode::Full3D, kParMoveSamplesPerSegment);
    bornTweenPath->SetLoops(1)->SetEase(bornTweenEase);
    bornScale_ = ShortcutExtensions::DOScale(object, 1.0f, bornTweenTime);
    // Counted from the start of the burst, not its end: with `bornTweenTime` 1 and `delayFly` 0.4,
    // the path is cut at 0.4 s while the scale grows on until 1 s.
    co_await Engine::WaitForSeconds{delayFly};

    bornTweenPath->Kill();
    if (!target) {
        Engine::Debug::LogWarning("ParMove: no target on " + sceneObject()->name() + "; nothing flies");
        co_return;
    }
    flyTweenPath = ShortcutExtensions::DOLocalPath(object, {target->localPosition()}, flyTweenTime, flayPathType,
                                                   Engine::PathMode::Full3D, kParMoveSamplesPerSegment);
    flyTweenPath->SetLoops(1)->SetEase(flayTweenEase);
}

}  // namespace Orvane
