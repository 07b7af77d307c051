/*
 * Offers the flights as static calls on a transform the caller names, storing nothing. Each method
 * checks `tf`, because FlyFlight takes the moved object by reference, and then forwards the rest.
 * A null `start` or `tar` is caught further down, in FlyFlight.
 */
#include "effects/FlyToolStatic.h"

#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"

namespace Orvane {

using Engine::Transform;
using Engine::Tween;
using Engine::Vector3;

namespace {

// `operation` is the bare method name; the class prefix is added here, which tells these errors
// apart from those FlyFlight logs.
bool HasObject(const Transform* tf, const char* operation) {
    if (tf != nullptr) return true;
    Engine::Debug::LogError(std::string("FlyToolStatic.") + operation + ": tf is null; no flight");
    return false;
}

}  // namespace

Tween::Ptr FlyToolStatic::FlyPos(Transform* tf, const Vector3& startPos, const Vector3& tarPos, float time,
                                 Engine::Ease ease, FlyCallback oncomplate) {
    if (!HasObject(tf, "FlyPos")) return nullptr;
    // The Ease converts to the FlyEasing variant here, so these calls cannot take a keyframe
    // curve. With no snap function, the flight ends exactly on `tarPos`.
    return FlyFlight::Fly(*tf, FlyFlight::Space::World, startPos, tarPos, time, ease, nullptr, std::move(oncomplate));
}

Tween::Ptr FlyToolStatic::FlyLocalPos(Transform* tf, const Vector3& startPos, const Vector3& tarPos, float time,
                                      Engine::Ease ease, FlyCallback oncomplate) {
    if (!HasObject(tf, "FlyLocalPos")) return nullptr;
    return FlyFlight::Fly(*tf, FlyFlight::Space::Local, startPos, tarPos, time, ease, nullptr, std::move(oncomplate));
}

Tween::Ptr FlyToolStatic::FlyTF(Transform* tf, Transform* start, Transform* tar, float time, Engine::Ease ease,
                                FlyCallback oncomplate) {
    if (!HasObject(tf, "FlyTF")) return nullptr;
    return FlyFlight::FlyTF(*tf, start, tar, time, ease, std::move(oncomplate));
}

Tween::Ptr FlyToolStatic::FlyTFRandom(Transform* tf, Transform* start, Transform* tar, float time,
                                      Engine::Ease ease, FlyCallback oncomplate) {
    if (!HasObject(tf, "FlyTFRandom")) return nullptr;
    return FlyFlight::FlyTFRandom(*tf, start, tar, time, ease, std::move(oncomplate));
}

}  // namespace Orvane
