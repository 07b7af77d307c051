#pragma once
// A two-stage path animation: a burst out along set points, then a flight to `target`.
//
// Play(target) (the argument is not used: the flight goes to the `target` field) puts the
// object back on `initPosition` (its world position when the component started, or at
// the first Play before that), at scale (0.1, 0.1, 1), kills the running tweens, stops its
// tasks and starts:
//   1. a local path tween through the local positions of `bornFlayPonts` over
//      `bornTweenTime` (bornPathType, full 3D, 10 samples per segment, bornTweenEase),
//      played once, with the scale growing to 1 over the same time; then a wait of
//      `delayFly` seconds;
//   2. the burst tween is killed and a local path tween runs from where the object is to
//      `target`'s local position over `flyTweenTime` (flayPathType, flayTweenEase).
// Missing burst points are skipped; without a target the second stage logs a warning and
// nothing flies. A new Play restarts both stages.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tasks/Task.h"
#include "engine/tween/Ease.h"
#include "engine/tween/PathTweener.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/TweenEnums.h"

namespace Orvane {

class ParMove : public Engine::Behaviour {
public:
    static constexpr float kBornScale = 0.1f;

    std::vector<Engine::Ref<Engine::Transform>> bornFlayPonts;
    float bornTweenTime = 0.0f;
    Engine::Ease bornTweenEase = Engine::Ease::Unset;
    Engine::PathType bornPathType = Engine::PathType::Linear;
    float delayFly = 0.0f;
    Engine::Ref<Engine::Transform> target;
    float flyTweenTime = 0.0f;
    Engine::Ease flayTweenEase = Engine::Ease::Unset;
    Engine::PathType flayPathType = Engine::PathType::Linear;
    std::vector<Engine::Vector3> path;
    std::shared_ptr<Engine::PathTweener> bornTweenPath;
    std::shared_ptr<Engine::PathTweener> flyTweenPath;
    Engine::Vector3 initPosition;

    void Play(Engine::Transform* target);

protected:
    void Start() override;

private:
    Engine::Task Run();
    void KillTweens();

    bool initCaptured_ = false;
    std::shared_ptr<Engine::TweenerCore<Engine::Vector3>> bornScale_;
};

}  // namespace Orvane
