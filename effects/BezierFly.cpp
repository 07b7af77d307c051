/*
 * Turns a quadratic Bezier curve into a list of points and hands it to a path tween on the
 * component's transform. The tween member holds the current flight, which a new Fly or OnDisable
 * kills.
 */
#include "effects/BezierFly.h"

#include <utility>

#include "effects/BezierMath.h"
#include "effects/FlyFlight.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/ShortcutExtensions.h"

namespace Orvane {

using Engine::Vector3;

namespace {
constexpr int kSamplesPerSegment = 10;
}  // namespace

std::vector<Vector3> BezierFly::SamplePath(const Vector3& start, const Vector3& mid, const Vector3& end, int count) {
    std::vector<Vector3> points;
    if (count > 0) points.reserve(static_cast<std::size_t>(count) + 1);
    // For count = 4, t takes 0, 0.25, 0.5 and 0.75; end is then appended as given, so the last
    // point carries no rounding.
    for (int i = 0; i < count; ++i)
        points.push_back(BezierMath::Bezier_2(start, mid, end, static_cast<float>(i) / static_cast<float>(count)));
    points.push_back(end);
    return points;
}

void BezierFly::Fly(const Vector3& start, const Vector3& mid, const Vector3& end, int count, float timeLength,
                    Engine::PathType pathType, std::function<void(Engine::Transform*)> callBack) {
    if (tween) tween->Kill();
    Engine::Transform& object = *transform();
    auto path = Engine::ShortcutExtensions::DOPath(object, SamplePath(start, mid, end, count), timeLength, pathType,
                                                   Engine::PathMode::Full3D, kSamplesPerSegment);
    // The callback holds a Ref, not a raw pointer, so it can check at completion whether the
    // object still lives.
    const Engine::Ref<Engine::Transform> ref(object);
    path->OnComplete([ref, done = std::move(callBack)] {
        if (done && FlyFlight::Alive(ref.Get())) done(ref.Get());
    });
    path->SetEase(ease);
    tween = std::move(path);
}

void BezierFly::OnDisable() {
    if (!tween) return;
    tween->Kill();
    tween.reset();
}

}  // namespace Orvane
