// The keno ball draw: the looks it loads, the track speed and the steps a ball takes, the
// row of end places, release intervals and sounds, and a redraw over moving balls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KenoTestScene.h"
#include "engine/core/Errors.h"
#include "engine/core/Time.h"

namespace {

using MinigamesTest::KenoScene;

class KenoDrawTest : public KenoScene {};

TEST_F(KenoDrawTest, LoadsTheFiveLooksByNameAndComputesTheSpeedOnce) {
    // Stops the test on a wrong size, since the loop below indexes all five entries.
    ASSERT_EQ(controller->sprites.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(controller->sprites[i].Get(), looks[i].get()) << i;
    // The names put a fixed 0 before the number, so the fifth ends in 010, not 10.
    EXPECT_EQ(looks[4]->name(), "keno_ball010");
    controller->Init();
    EXPECT_FLOAT_EQ(controller->speed, 16.0f) << "800 units in 50 steps";
    EXPECT_EQ(controller->_backgroundLayer.Get(), background);
    // A different time would give a different speed if Init computed it again, so an unchanged 16
    // shows that the first result is kept.
    controller->time = 2.0f;
    controller->Init();
    EXPECT_FLOAT_EQ(controller->speed, 16.0f) << "later calls do nothing";
}

TEST_F(KenoDrawTest, ABallReachesTheMiddleOnStep19AndItsPlaceOnStep51) {
    std::vector<int> arrived;
    controller->RunALottery({7, 42, 13}, [&](int n) { arrived.push_back(n); }, false, {0, 2, 1});
    Orvane::BallMovement* first = Ball(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->sceneObject()->activeSelf()) << "hidden until released";
    // The ball is released on this frame and starts moving on the next, so it is not counted as a
    // step.
    runtime.Step(kStep);  // released
    ASSERT_TRUE(first->sceneObject()->activeSelf());
    const Engine::Vector3 mid(300, 0, 0);
    int midStep = 0;
    int endStep = 0;
    for (int step = 1; step <= 60; ++step) {
        runtime.Step(kStep);
        if (!midStep && first->transform()->position() == mid) midStep = step;
        if (!endStep && !arrived.empty()) endStep = step;
    }
    // 300 / 16 is 18.75, so the middle takes 19 steps. The ball stops exactly there without
    // carrying the rest over, and 500 / 16 = 31.25 needs 32 more: 51 in all, not the 50 of an
    // unbroken 800 units.
    EXPECT_EQ(midStep, 19);
    EXPECT_EQ(endStep, 51);
    EXPECT_EQ(first->transform()->position(), Engine::Vector3(300, -500, 0)) << "lands exactly";
    // 51 steps x 90 degrees x 0.02 s is 91.8 degrees; both sides are reduced to one turn before
    // comparing.
    EXPECT_NEAR(std::fmod(first->transform()->localEulerAngles().z, 360.0f), std::fmod(51 * 90 * kStep, 360.0f), 0.01f)
        << "spun 90 degrees per second while moving";
    for (int step = 0; step < 100; ++step) runtime.Step(kStep);
    EXPECT_EQ(arrived, (std::vector<int>{7, 42, 13})) << "once each, in order";
    // The row lines up leftwards, one ball width (40 x the background's 0.5) apart; the number,
    // look and colour follow randomArray.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Ball(i)->transform()->position(), Engine::Vector3(300.0f - 20.0f * i, -500, 0));
    }
    // The last argument {0, 2, 1} picks look and colour by ball position: ball 1 gets look 2, and
    // ball 2 gets colour 1, green.
    EXPECT_EQ(Ball(1)->numberLabel->text(), "42");
    EXPECT_EQ(Ball(1)->image->sprite(), looks[2].get());
    EXPECT_EQ(Ball(2)->numberLabel->color(), Engine::Color(0, 1, 0, 1));
}

TEST_F(KenoDrawTest, ReleasesAtTheIntervalsOfItsModeWithASoundEach) {
    struct Case {
        bool isAuto;
        float interval;
        float speed;
        float rotateSpeed;
    };
    // The automatic mode shortens the interval from 0.3 to 0.1 and doubles both the track speed
    // and the spin.
    for (const Case c : {Case{false, 0.3f, 16, 90}, Case{true, 0.1f, 32, 180}}) {
        SCOPED_TRACE(c.isAuto ? "automatic" : "normal");
        // Silences the channels of the previous round, whose sounds would otherwise be counted in
        // this one.
        for (auto& channel : player->gameSourceList) channel->Stop();
        controller->RunALottery({1, 2, 3, 4}, nullptr, c.isAuto, {0, 1, 2, 0});
        const double start = Engine::Time::timeAsDouble();
        std::vector<double> released;
        for (int frame = 0; frame < 80 && released.size() < 4; ++frame) {
            runtime.Step(kStep);
            // Continues at the first ball not yet seen active and stops at the first one still
            // hidden, so the times are recorded in ball order.
            for (std::size_t i = released.size(); i < 4 && Ball(static_cast<int>(i))->sceneObject()->activeSelf(); ++i)
                released.push_back(Engine::Time::timeAsDouble() - start);
            // Checked on every frame, so a missing or doubled sound shows up when it happens;
            // eight channels leave room for four balls.
            EXPECT_EQ(SoundsPlaying(), static_cast<int>(released.size()));
        }
        ASSERT_EQ(released.size(), 4u);
        // The tolerance is just over half a 0.02 frame, so a release one whole frame early or late
        // fails.
        for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(released[i] - released[i - 1], c.interval, 0.011) << i;
        EXPECT_FLOAT_EQ(Ball(0)->_speed, c.speed);
        EXPECT_FLOAT_EQ(Ball(0)->_rotateSpeed, c.rotateSpeed);
    }
}

TEST_F(KenoDrawTest, AnEmptyDrawReleasesOnlyWhatElseHangsUnderTheParent) {
    controller->RunALottery({}, nullptr, false, {});
    for (int i = 0; i < 30; ++i) runtime.Step(kStep);
    EXPECT_EQ(controller->ballParent->childCount(), 0);
    EXPECT_EQ(SoundsPlaying(), 0);
    // The release goes through the children of the parent, not a list of balls: this plain object
    // is switched on with a sound, and starting a new draw does not destroy it.
    Engine::SceneObject* other = Engine::SceneObject::Create("Other", controller->ballParent.Get());
    other->SetActive(false);
    controller->RunALottery({}, nullptr, false, {});
    for (int i = 0; i < 30; ++i) runtime.Step(kStep);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(SoundsPlaying(), 1);
}

TEST_F(KenoDrawTest, ARedrawDestroysMovingBallsWithoutTheirCallbacks) {
    std::vector<int> arrived;
    const auto note = [&](int n) { arrived.push_back(n); };
    controller->RunALottery({5, 6, 7}, note, false, {0, 0, 0});
    for (int i = 0; i < 20; ++i) runtime.Step(kStep);  // two balls on their way
    controller->RunALottery({8, 9}, note, true, {1, 1});
    // Destruction waits for the end of the frame, so the children can be counted only after a
    // step.
    runtime.Step(kStep);
    EXPECT_EQ(controller->ballParent->childCount(), 2) << "the old balls are gone at the end of the frame";
    // 200 steps are far more than the 51 a normal ball needs, so a callback from an old ball would
    // have shown up by now.
    for (int i = 0; i < 200; ++i) runtime.Step(kStep);
    EXPECT_EQ(arrived, (std::vector<int>{8, 9}));
}

TEST_F(KenoDrawTest, ALookIndexOutOfRangeStopsTheDrawNamingTheBall) {
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // error type.
    EXPECT_THROW(
        {
            try {
                // Five looks are loaded but the scene sets only three colours, so index 3 has a
                // look but no colour and is refused.
                controller->RunALottery({1, 2}, nullptr, false, {0, 3});
            } catch (const Engine::ArgumentError& e) {
                EXPECT_NE(std::string(e.what()).find("ball_1"), std::string::npos) << e.what();
                throw;
            }
        },
        Engine::ArgumentError);
    // Ball 0 was made before ball 1 failed and stays in the list, but the draw stops before any
    // release.
    EXPECT_EQ(controller->_ballList.size(), 1u);
    // Each number needs its own look index; an empty list for one ball is an error, not a default
    // look.
    EXPECT_THROW(controller->RunALottery({1}, nullptr, false, {}), Engine::ArgumentError);
    for (int i = 0; i < 30; ++i) runtime.Step(kStep);
    EXPECT_EQ(SoundsPlaying(), 0) << "nothing released";
}

}  // namespace
