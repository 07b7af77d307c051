/*
 * Starts flights on the component's own transform and remembers the latest one. Each fly method
 * asks the subclass for its easing at the call, so a changed easing affects later flights only,
 * and passes the result to Keep. CancelFly and CompleteFly act on that stored tween alone.
 */
#include "effects/FlyToolBase.h"

#include <utility>

#include "engine/core/Transform.h"

namespace Orvane {

using Engine::Vector3;

void FlyToolBase::FlyPos(const Vector3& startPos, const Vector3& tarPos, float time, FlyCallback oncomplate) {
    Keep(FlyFlight::Fly(*transform(), FlyFlight::Space::World, startPos, tarPos, time, Easing(), nullptr,
                        std::move(oncomplate)));
}

void FlyToolBase::FlyLocalPos(const Vector3& startPos, const Vector3& tarPos, float time, FlyCallback oncomplate) {
    Keep(FlyFlight::Fly(*transform(), FlyFlight::Space::Local, startPos, tarPos, time, Easing(), nullptr,
                        std::move(oncomplate)));
}

void FlyToolBase::FlyTF(Engine::Transform* start, Engine::Transform* tar, float time, FlyCallback oncomplate) {
    Keep(FlyFlight::FlyTF(*transform(), start, tar, time, Easing(), std::move(oncomplate)));
}

void FlyToolBase::FlyTFRandom(Engine::Transform* start, Engine::Transform* tar, float time,
                              FlyCallback oncomplate) {
    Keep(FlyFlight::FlyTFRandom(*transform(), start, tar, time, Easing(), std::move(oncomplate)));
}

void FlyToolBase::CancelFly() {
    if (!tween) return;
    tween->Kill();
    tween.reset();
}

void FlyToolBase::CompleteFly() {
    if (!tween) return;
    // The completion callback may start a flight and replace `tween`, so a local copy keeps this
    // one alive, and the check at the end clears the member only if it is unchanged.
    const Engine::Tween::Ptr flight = tween;
    flight->Complete();  // nothing on a flight that already ended or was killed
    flight->Kill();
    if (tween == flight) tween.reset();
}

void FlyToolBase::Keep(Engine::Tween::Ptr started) {
    if (started) tween = std::move(started);
}

}  // namespace Orvane
