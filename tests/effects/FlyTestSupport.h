#pragma once
// Fixture of the fly-path and effect-helper tests: a fresh runtime stepped in frames of
// 0.1 s with the log captured, one scene object to fly, and a callback that counts its
// calls.
#include <gtest/gtest.h>

#include <ostream>

#include "effects/FlyFlight.h"
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace Engine {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << v.ToString(); }
}  // namespace Engine

namespace FlyTest {

constexpr float kFrame = 0.1f;

class FlyFixture : public EngineTest::RuntimeTest {
protected:
    FlyFixture() { NoFixedSteps(); }

    void Frames(int count) { runtime.StepFrames(count, kFrame); }
    /// A callback adding one to `calls`.
    Orvane::FlyCallback Counter() {
        return [this] { ++calls; };
    }
    Engine::Transform* tf() const { return flyer->transform(); }

    Engine::ScopedLogCapture log;
    Engine::SceneObject* flyer = Engine::SceneObject::Create("Flyer");
    int calls = 0;
};

}  // namespace FlyTest
