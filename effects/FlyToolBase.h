#pragma once
// The common part of the fly-tool components: flights of this component's own object
// (FlyFlight.h) eased by the tool's easing, and the last started flight in `tween`.
//
// Each tool publishes the operations it offers with using-declarations:
//   FlyPos / FlyLocalPos (startPos, tarPos, time, oncomplate)   world or local flight
//   FlyTF (start, tar, time, oncomplate)                         between two transforms
//   FlyTFRandom (start, tar, time, oncomplate)                   to a random point up and
//                                                                right of `tar`
//   CancelFly()    kills the stored flight where it is; `oncomplate` never runs
//   CompleteFly()  a running stored flight snaps to its target and calls back at once;
//                  after the flight has ended (or was killed) it does nothing, so a
//                  completion never runs twice
// Both forget the stored flight; a new flight that the completion started stays stored
// and keeps flying.
#include <memory>

#include "effects/FlyFlight.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Orvane {

class FlyToolBase : public Engine::Behaviour {
public:
    /// The last flight started (none before the first and after Cancel/Complete).
    Engine::Tween::Ptr tween;

    void FlyPos(const Engine::Vector3& startPos, const Engine::Vector3& tarPos, float time, FlyCallback oncomplate);
    void FlyLocalPos(const Engine::Vector3& startPos, const Engine::Vector3& tarPos, float time,
                     FlyCallback oncomplate);

protected:
    FlyToolBase() = default;

    /// The easing of this tool's flights.
    virtual FlyEasing Easing() const = 0;

    void FlyTF(Engine::Transform* start, Engine::Transform* tar, float time, FlyCallback oncomplate);
    void FlyTFRandom(Engine::Transform* start, Engine::Transform* tar, float time, FlyCallback oncomplate);
    void CancelFly();
    void CompleteFly();

private:
    /// Stores a started flight (a null one, from bad arguments, leaves `tween` as it was).
    void Keep(Engine::Tween::Ptr started);
};

}  // namespace Orvane
