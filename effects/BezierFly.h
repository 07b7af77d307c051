#pragma once
// Flies this component's object along a sampled quadratic Bezier curve.
//
// Fly(start, mid, end, count, timeLength, pathType, callBack) kills the stored tween, then
// starts a world path tween through Bezier_2(start, mid, end, i / count) for i = 0 ..
// count - 1 followed by `end` (count + 1 points; with count below 1 just `end`), over
// `timeLength` seconds, interpolated as `pathType`, full 3D, 10 samples per segment, eased
// by `ease`. At the end `callBack` gets the object's transform. The path starts where the
// object is when the tween starts. Disabling the component kills and forgets the tween;
// a destroyed object ends the flight without a callback.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/PathTweener.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {
class Transform;
}

namespace Orvane {

class BezierFly : public Engine::Behaviour {
public:
    /// The running path tween, or none.
    std::shared_ptr<Engine::PathTweener> tween;
    /// Set in the scene (Unset: the tween library's default ease).
    Engine::Ease ease = Engine::Ease::Unset;

    void Fly(const Engine::Vector3& start, const Engine::Vector3& mid, const Engine::Vector3& end, int count,
             float timeLength, Engine::PathType pathType, std::function<void(Engine::Transform*)> callBack);

    /// The points Fly passes through (see above).
    static std::vector<Engine::Vector3> SamplePath(const Engine::Vector3& start, const Engine::Vector3& mid,
                                                   const Engine::Vector3& end, int count);

protected:
    void OnDisable() override;
};

}  // namespace Orvane
