#pragma once
// The fly tools as plain functions (FlyFlight.h): each moves the transform given first,
// eases by the kind given after the time, and returns the tween, which belongs to the
// caller (kill it to stop the flight). The tween dies with the moved transform. A null
// transform (or null `start`/`tar`) logs an error and returns none.
#include "effects/FlyFlight.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Orvane {

class FlyToolStatic {
public:
    FlyToolStatic() = delete;

    static Engine::Tween::Ptr FlyPos(Engine::Transform* tf, const Engine::Vector3& startPos,
                                     const Engine::Vector3& tarPos, float time, Engine::Ease ease,
                                     FlyCallback oncomplate);
    static Engine::Tween::Ptr FlyLocalPos(Engine::Transform* tf, const Engine::Vector3& startPos,
                                          const Engine::Vector3& tarPos, float time, Engine::Ease ease,
                                          FlyCallback oncomplate);
    static Engine::Tween::Ptr FlyTF(Engine::Transform* tf, Engine::Transform* start, Engine::Transform* tar,
                                    float time, Engine::Ease ease, FlyCallback oncomplate);
    static Engine::Tween::Ptr FlyTFRandom(Engine::Transform* tf, Engine::Transform* start, Engine::Transform* tar,
                                          float time, Engine::Ease ease, FlyCallback oncomplate);
};

}  // namespace Orvane
