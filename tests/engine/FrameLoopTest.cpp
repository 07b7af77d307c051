/*
 * Drives the runtime by hand with chosen frame lengths and checks how time reaches the callbacks.
 * Step runs one frame, and StepFrames repeats it until the count is reached or a quit is
 * requested. Fixed updates are fed from accumulated scaled time, while frame hooks run in their
 * phases. The fixture gives each test a new runtime, so frame counts start from zero.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/Time.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using Engine::Time;

class FixedCounter : public Engine::Behaviour {
public:
    int fixed = 0;
    float fixedDelta = 0;

protected:
    void FixedUpdate() override {
        ++fixed;
        // Kept for the test to read later, since outside FixedUpdate deltaTime reports the frame's
        // own length.
        fixedDelta = Time::deltaTime();
    }
};

using FrameLoopTest = RuntimeTest;

TEST_F(FrameLoopTest, FixedStepsFollowTheAccumulator) {
    auto* c = SceneObject::Create("F")->AddComponent<FixedCounter>();
    struct Case {
        float dt;
        int expectedSteps;
    };
    // 0.05 s frames hold 2.5 fixed steps: the remainder carries over, giving 2, 3, 2, 3.
    const Case cases[] = {{0.05f, 2}, {0.05f, 3}, {0.05f, 2}, {0.05f, 3}, {0.01f, 0}, {0.01f, 1}, {0.0f, 0}};
    // Four 0.05 s frames use up exactly ten steps of 0.02 s. The next 0.01 s is half a step and
    // runs none, the second completes it, and an empty frame adds nothing.
    for (const Case& k : cases) {
        const int before = c->fixed;
        runtime.Step(k.dt);
        EXPECT_EQ(c->fixed - before, k.expectedSteps) << "frame dt " << k.dt << " at frame " << Time::frameCount();
    }
    EXPECT_FLOAT_EQ(c->fixedDelta, 0.02f) << "deltaTime reads the fixed step inside FixedUpdate";
}

TEST_F(FrameLoopTest, TimeScaleAndClampShapeScaledTime) {
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::SetTimeScale(0.5f);
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Scaled time is 0.1 + 0.05, while unscaled time is 0.1 + 0.1.
    EXPECT_NEAR(Time::time(), 0.15f, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6);
    Time::SetTimeScale(1.0f);
    runtime.Step(2.0f);  // a long hitch is clamped for scaled time
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_THROW(Time::SetTimeScale(-1.0f), Engine::ArgumentError);
    EXPECT_THROW(Time::SetFixedDeltaTime(0.0f), Engine::ArgumentError);
}

TEST_F(FrameLoopTest, TimeScaleZeroStopsFixedSteps) {
    auto* c = SceneObject::Create("F")->AddComponent<FixedCounter>();
    Time::SetTimeScale(0.0f);
    runtime.StepFrames(10, 0.05f);
    EXPECT_EQ(c->fixed, 0);
}

TEST_F(FrameLoopTest, HooksRunInTheirPhasesAndQuitEndsStepFrames) {
    std::vector<std::string> seen;
    runtime.AddFrameHook(Engine::FramePhase::Input, [&] { seen.push_back("input"); });
    const auto render = runtime.AddFrameHook(Engine::FramePhase::Render, [&] {
        seen.push_back("render");
        if (Time::frameCount() == 3) runtime.RequestQuit(7);
    });
    runtime.StepFrames(10, 0.016f);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_TRUE(runtime.quitRequested());
    EXPECT_EQ(runtime.exitCode(), 7);
    // The quit comes in the third frame's render hook, so three frames of two hooks ran.
    EXPECT_EQ(seen.size(), 6u);
    runtime.RemoveFrameHook(render);
    runtime.Step(0.016f);
    EXPECT_EQ(seen.back(), "input");
}

}  // namespace
}  // namespace EngineTest
