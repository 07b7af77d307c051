#include "effects/PlayBlink.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tasks/InvokeScheduler.h"

namespace Orvane {

namespace {
const Engine::Vector3 kShown{1, 1, 1};
const Engine::Vector3 kHidden{0, 0, 0};
}  // namespace

// Found on waking rather than at start: Play on an inactive object wakes it, and its
// first blink then plays "show" too.
void PlayBlink::Awake() {
    if (!animator) animator = GetComponent<Engine::Animator>();
}

void PlayBlink::Start() {
    if (!animator) animator = GetComponent<Engine::Animator>();
}

void PlayBlink::Play() {
    if (!(timeInterval > 0.0f))
        throw Engine::ArgumentError("PlayBlink.timeInterval must be above 0 (is " + std::to_string(timeInterval) + ")");
    sceneObject()->SetActive(true);
    CancelInvoke(kStepName);
    curBlickCount = 0;
    transform()->SetLocalScale(kShown);
    one = true;
    if (Engine::Animator* a = animator.Get()) a->Play(kShowState, -1, 0.0f);
    ChangeScale();
    // Scheduled directly (not by reflected name), so the blink runs whether or not the
    // type has been registered for scripts.
    Engine::Runtime::Current().invokes().Schedule(*this, kStepName, [this] { ChangeScale(); }, timeInterval,
                                                   timeInterval);
}

void PlayBlink::ChangeScale() {
    if (one) {
        one = false;
        transform()->SetLocalScale(kShown);
        return;
    }
    one = true;
    transform()->SetLocalScale(kHidden);
    ++curBlickCount;
    if (curBlickCount >= blinkCount) {
        if (endShow) transform()->SetLocalScale(kShown);
        CancelInvoke(kStepName);
    }
}

void PlayBlink::OnDisable() {
    transform()->SetLocalScale(kHidden);
    CancelInvoke(kStepName);
}

}  // namespace Orvane
