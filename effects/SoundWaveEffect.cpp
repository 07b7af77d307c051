/*
 * Animates a set of bars by tweening each child's UI rectangle to a random height and repeating
 * that through the invocation scheduler; children are looked up afresh on each cycle, so bars
 * added or removed later need no registration.
 */
#include "effects/SoundWaveEffect.h"

#include "engine/core/GlobalRandom.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tasks/InvokeScheduler.h"
#include "engine/tween/ShortcutExtensions.h"

namespace Orvane {

namespace {
// Scheduling and cancelling share this name; if the two differed, StopEffect would not end the
// cycle.
constexpr const char* kPlayInvocation = "Play";
}  // namespace

void SoundWaveEffect::PlayEffect() {
    CancelInvoke(kPlayInvocation);
    Play();
    // Scheduled directly (not by reflected name), so the cycle runs whether or not the
    // type has been registered for scripts.
    Engine::Runtime::Current().invokes().Schedule(*this, kPlayInvocation, [this] { Play(); }, kInterval, kInterval);
}

void SoundWaveEffect::StopEffect() { CancelInvoke(kPlayInvocation); }

void SoundWaveEffect::Play() {
    Engine::Transform* bars = transform();
    for (int i = 0; i < bars->childCount(); ++i) {
        Engine::RectTransform* rect = bars->GetChild(i)->sceneObject()->rectTransform();
        if (rect == nullptr) continue;
        const int height = Engine::GlobalRandom::Range(kMinHeight, kHeightEnd);
        // The duration equals the repeat interval, so one height follows the next without a
        // planned pause.
        Engine::ShortcutExtensions::DOSizeDelta(*rect, Engine::Vector2(kBarWidth, static_cast<float>(height)),
                                                kInterval);
    }
}

}  // namespace Orvane
