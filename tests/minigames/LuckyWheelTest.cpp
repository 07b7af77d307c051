// The lucky wheel on fixed steps: the target angle, the acceleration ramp, stopping at once,
// a restarted spin and the eased finish.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "minigames/LuckyWheel.h"

namespace {

using Orvane::LuckyWheel;
using State = LuckyWheel::State;

// Drives the wheel by fixed steps and compares its disc's z angle and internal fields with
// hand-computed values. The fixture builds a wheel object with a child disc, and the tests set it
// up through Init, start it through SwitchStart and then step the runtime. A spin passes from
// State::Start, once the minimum time is over, to State::End, where it eases out, and then to
// State::Stop, where the finish callback runs; SwitchStop jumps straight to the last of these.
// Clockwise turning lowers z, so targets are stored as negative angles.
constexpr float kStep = 0.02f;  // one frame, one fixed step (the default fixed frame time)

class LuckyWheelTest : public EngineTest::RuntimeTest {
protected:
    LuckyWheelTest() {
        Engine::SceneObject* object = Engine::SceneObject::Create("Wheel");
        wheel = object->AddComponent<LuckyWheel>();
        wheel->node = Engine::SceneObject::Create("Disc", object->transform())->transform();
    }

    float Z() const { return wheel->node->localEulerAngles().z; }
    /// Degrees turned clockwise over one step.
    float TurnOfOneStep() {
        const float before = Z();
        runtime.Step(kStep);
        // Adding 360 before the modulo keeps the result positive when z wraps: from 10 down to 350
        // gives 10 - 350 + 360 = 20 degrees.
        return std::fmod(before - Z() + 360.0f, 360.0f);
    }
    // The callback keeps the raw pointer, so the counter must outlive the spin.
    void Start(float endAngle, int* finishes) {
        wheel->SwitchStart(endAngle, [finishes] { ++*finishes; });
    }

    LuckyWheel* wheel = nullptr;
};

TEST_F(LuckyWheelTest, EndAngleIsTheClockwiseTargetPlusTwoTurns) {
    struct Case {
        float set;
        float stored;
    };
    // The sign and whole turns are dropped before the two extra turns are added: 450 becomes 90,
    // and -90 also becomes 90, so both store -90 - 720 = -810.
    for (const Case c : {Case{90, -810}, Case{-90, -810}, Case{450, -810}, Case{0, -720}, Case{359.5f, -1079.5f}}) {
        wheel->SetEndAngle(c.set);
        EXPECT_FLOAT_EQ(wheel->EndAngle(), c.stored) << c.set;
    }
}

TEST_F(LuckyWheelTest, IdleTurnsSlowlyAndASpinRampsUpToFullSpeed) {
    wheel->Init(720, 50, 1.0f, 10.0f);
    runtime.Step(kStep);  // started
    EXPECT_NEAR(TurnOfOneStep(), 50 * kStep, 1e-3) << "idle";
    int finishes = 0;
    Start(90, &finishes);
    // With the measured step this makes 25 steps, or 0.5 s, which is half of the 1 s ramp and so
    // half of 720 degrees per second.
    for (int i = 0; i < 24; ++i) runtime.Step(kStep);
    EXPECT_NEAR(TurnOfOneStep() / kStep, 360.0f, 0.1f) << "at 0.5 s";
    for (int i = 0; i < 25; ++i) runtime.Step(kStep);
    EXPECT_NEAR(TurnOfOneStep() / kStep, 720.0f, 0.1f) << "at 1 s";
    EXPECT_NEAR(TurnOfOneStep() / kStep, 720.0f, 0.1f) << "from 1 s on";
    EXPECT_EQ(wheel->_state, State::Start) << "not before the minimum time";
    // Without a ramp time the wheel is at full speed at once instead of turning by NaN.
    wheel->_accelerateTime = 0.0f;
    Start(90, &finishes);
    EXPECT_NEAR(TurnOfOneStep() / kStep, 720.0f, 0.1f);
    EXPECT_EQ(finishes, 0);
}

TEST_F(LuckyWheelTest, SwitchStopPutsTheWheelOnTheTargetAndFinishesOnce) {
    wheel->Init(720, 50, 0.5f, 0.3f);
    int finishes = 0;
    Start(100, &finishes);
    for (int i = 0; i < 10; ++i) runtime.Step(kStep);
    wheel->SwitchStop();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(wheel->_state, State::Stop);
    EXPECT_NEAR(Z(), 260.0f, 1e-3) << "-820 degrees";
    // 500 steps are 10 s, far past the 0.3 s after which a running spin would begin to end by
    // itself.
    for (int i = 0; i < 500; ++i) runtime.Step(kStep);
    EXPECT_EQ(finishes, 1) << "no natural end follows";
    EXPECT_NEAR(Z(), 260.0f, 1e-3);
    EXPECT_FALSE(wheel->IsInvoking());
}

TEST_F(LuckyWheelTest, ASecondStartCancelsTheFirstPendingStopReady) {
    wheel->Init(720, 50, 0.2f, 1.0f);
    int finishes = 0;
    Start(90, &finishes);
    for (int i = 0; i < 25; ++i) runtime.Step(kStep);  // 0.5 s
    Start(90, &finishes);
    // The first start's 1 s would have run out by now, while the second start is only 0.8 s old.
    for (int i = 0; i < 40; ++i) runtime.Step(kStep);  // 1.3 s after the first start
    EXPECT_EQ(wheel->_state, State::Start) << "the first call's stop-ready was cancelled";
    for (int i = 0; i < 12; ++i) runtime.Step(kStep);  // 1.04 s after the second start
    EXPECT_EQ(wheel->_state, State::End);
    EXPECT_EQ(finishes, 0);
}

TEST_F(LuckyWheelTest, TheEaseOutFinishesOnTheFirstStepWithinOneDegree) {
    wheel->Init(720, 50, 0.2f, 0.4f);
    int finishes = 0;
    Start(30, &finishes);
    // One counter bounds both loops, so a wheel that never ends or never finishes fails the test
    // instead of hanging it.
    int steps = 0;
    while (wheel->_state != State::End && steps++ < 100) runtime.Step(kStep);
    ASSERT_EQ(wheel->_state, State::End);
    EXPECT_LE(wheel->_tmpAngle, 0.0f);
    // The angle is back within one turn when the ease-out begins, so with the target at -30 - 720
    // = -750 more than 390 degrees are still to go.
    EXPECT_GT(wheel->_tmpAngle, -360.0f);
    std::vector<float> remaining;
    while (finishes == 0 && steps++ < 2000) {
        EXPECT_GT(std::fabs(wheel->_tmpAngle - wheel->_endAngle), 1.0f) << "not finished earlier";
        runtime.Step(kStep);
        remaining.push_back(std::fabs(wheel->_tmpAngle - wheel->_endAngle));
    }
    ASSERT_EQ(finishes, 1);
    EXPECT_LE(remaining.back(), 1.0f);
    EXPECT_GT(remaining.back(), 0.0f) << "left where it is, not snapped";
    EXPECT_EQ(wheel->_state, State::Stop);
    // Three turns lift the negative angle into the range z is reported in: about -750 + 1080 =
    // 330.
    EXPECT_NEAR(std::fmod(wheel->_tmpAngle + 1080.0f, 360.0f), Z(), 1e-2);
    for (int i = 0; i < 50; ++i) runtime.Step(kStep);
    EXPECT_EQ(finishes, 1);
}

}  // namespace
