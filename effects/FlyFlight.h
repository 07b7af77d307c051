#pragma once
// The flight shared by every fly tool: one value tween that moves a transform from a
// start to a target, snaps it exactly onto the target at the end and then calls back.
//
//   1. The object is put on `startPos` at once (world or local position).
//   2. A value tween reads the current position and writes each new one while the object
//      is alive, ending at `tarPos` after `time` seconds, shaped by `easing`.
//   3. Completion: the object is set to `snapTarget()` (or to `tarPos` without one), then
//      `oncomplate` runs if given.
// The tween targets the moved transform, so it dies with it: a flight whose object is
// destroyed (or destroy-requested, its own or an ancestor's) stops moving it and never
// calls back. A new flight does not stop an earlier one; both write until the older ends.
#include <functional>
#include <variant>

#include "engine/math/Vector3.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Orvane {

/// How a flight eases: a kind of the tween library, or a keyframe curve over 0..1.
using FlyEasing = std::variant<Engine::Ease, Engine::AnimationCurve>;

/// A callback without arguments (or empty).
using FlyCallback = std::function<void()>;

namespace FlyFlight {

enum class Space { World, Local };

/// Whether `transform` is set and neither it, its object nor an ancestor is being destroyed.
bool Alive(const Engine::Transform* transform);

/// Steps 1 to 3 above; returns the started tween.
Engine::Tween::Ptr Fly(Engine::Transform& object, Space space, const Engine::Vector3& startPos,
                       const Engine::Vector3& tarPos, float time, const FlyEasing& easing,
                       std::function<Engine::Vector3()> snapTarget, FlyCallback oncomplate);

/// World flight from `start`'s position to `tar`'s, both read now; the completion snaps to
/// where `tar` is then (or, once `tar` is gone, to where it was at the call). Null `start`
/// or `tar`: an error is logged, nothing moves and null is returned.
Engine::Tween::Ptr FlyTF(Engine::Transform& object, Engine::Transform* start, Engine::Transform* tar, float time,
                         const FlyEasing& easing, FlyCallback oncomplate);

/// World flight from `start` to a point fixed now: `tar`'s position plus (rx / 100, ry / 100, 0)
/// with rx in [0, 370] and ry in [0, 480] drawn by the engine's random (ends included).
/// Null arguments as FlyTF.
Engine::Tween::Ptr FlyTFRandom(Engine::Transform& object, Engine::Transform* start, Engine::Transform* tar,
                               float time, const FlyEasing& easing, FlyCallback oncomplate);

}  // namespace FlyFlight
}  // namespace Orvane
