/*
 * Moves a transform between two points with a tween and hands back the running tween. FlyTF and
 * FlyTFRandom check their ends, work out the target point and pass it to Fly, which builds the
 * tween. The callbacks run on later frames, so each holds a Ref to the object and asks Alive
 * before touching it.
 */
#include "effects/FlyFlight.h"

#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/GlobalRandom.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/DOTween.h"

namespace Orvane::FlyFlight {

using Engine::Transform;
using Engine::Vector3;

namespace {

// Divided by 100 at use, so the target shifts by at most 3.7 units right and 4.8 up.
constexpr float kRandomRight = 370.0f;  // hundredths of a unit
constexpr float kRandomUp = 480.0f;

Vector3 Read(const Transform& t, Space space) { return space == Space::World ? t.position() : t.localPosition(); }

void Write(Transform& t, Space space, const Vector3& v) {
    if (space == Space::World) t.SetPosition(v);
    else t.SetLocalPosition(v);
}

bool CheckEnds(const Transform* start, const Transform* tar, const char* operation) {
    if (start != nullptr && tar != nullptr) return true;
    // When both are null, `start` is the one named.
    Engine::Debug::LogError(std::string(operation) + ": " + (start ? "tar" : "start") + " is null; no flight");
    return false;
}

}  // namespace

// Walks up the parents, since a destroy request on an ancestor takes this transform with it. Null
// skips the loop and gives false at the last line.
bool Alive(const Transform* transform) {
    for (const Transform* t = transform; t != nullptr; t = t->parent())
        if (t->IsDestroyRequested() || t->sceneObject() == nullptr || t->sceneObject()->IsDestroyRequested())
            return false;
    return transform != nullptr;
}

Engine::Tween::Ptr Fly(Transform& object, Space space, const Vector3& startPos, const Vector3& tarPos, float time,
                       const FlyEasing& easing, std::function<Vector3()> snapTarget, FlyCallback oncomplate) {
    // Must come before the tween, whose getter reads the current position.
    Write(object, space, startPos);
    const Engine::Ref<Transform> ref(object);
    auto getter = [ref, space] { return Alive(ref.Get()) ? Read(*ref, space) : Vector3(); };
    auto setter = [ref, space](Vector3 v) {
        if (Alive(ref.Get())) Write(*ref, space, v);
    };
    auto tween = Engine::DOTween::To(getter, setter, tarPos, time);
    tween->SetTarget(&object);
    tween->OnComplete([ref, space, tarPos, snap = std::move(snapTarget), done = std::move(oncomplate)] {
        if (!Alive(ref.Get())) return;
        // The object is placed before `done` runs, so a flight started inside the callback is not
        // overwritten by this snap.
        Write(*ref, space, snap ? snap() : tarPos);
        if (done) done();
    });
    if (const auto* kind = std::get_if<Engine::Ease>(&easing)) tween->SetEase(*kind);
    else tween->SetEase(std::get<Engine::AnimationCurve>(easing));
    return tween;
}

Engine::Tween::Ptr FlyTF(Transform& object, Transform* start, Transform* tar, float time, const FlyEasing& easing,
                         FlyCallback oncomplate) {
    if (!CheckEnds(start, tar, "FlyTF")) return nullptr;
    const Vector3 end = tar->position();
    const Engine::Ref<Transform> target(tar);
    // If `tar` moves from x = 5 to x = 7 during the flight, the tween heads for 5 and the end
    // snaps to 7.
    auto snap = [target, end] { return target ? target->position() : end; };
    return Fly(object, Space::World, start->position(), end, time, easing, snap, std::move(oncomplate));
}

Engine::Tween::Ptr FlyTFRandom(Transform& object, Transform* start, Transform* tar, float time,
                               const FlyEasing& easing, FlyCallback oncomplate) {
    if (!CheckEnds(start, tar, "FlyTFRandom")) return nullptr;
    const float rx = Engine::GlobalRandom::Range(0.0f, kRandomRight);
    const float ry = Engine::GlobalRandom::Range(0.0f, kRandomUp);
    const Vector3 at = tar->position();
    // Draws of 185 and 240 with `tar` at (1, 2, 0) give (2.85, 4.4, 0). No snap function is
    // passed, so later moves of `tar` change nothing.
    const Vector3 end(at.x + rx / 100.0f, at.y + ry / 100.0f, at.z);
    return Fly(object, Space::World, start->position(), end, time, easing, nullptr, std::move(oncomplate));
}

}  // namespace Orvane::FlyFlight
