#include "script/LuaTimerService.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"

namespace {

using Orvane::LuaTimerService;

class LuaTimerServiceTest : public ::testing::Test {
protected:
    LuaTimerService timers{"LuaTimer"};
    int step = 0;  // slot steps taken by Steps()

    // Takes `n` slot steps, one Tick of 20 ms each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++step;
            timers.Tick(LuaTimerService::kJiffiesSec);
        }
    }

    // A handler that records the step it ran at and returns `again`.
    LuaTimerService::Handler Recorder(std::vector<int>& calls, bool again = true) {
        return [this, &calls, again](int) {
            calls.push_back(step);
            return again;
        };
    }
};

struct DueCase {
    int delay;
    int cycle;
    int stepsBefore;  // steps taken before the Add (a wheel head away from 0)
    int stepsAfter;
    std::vector<int> expected;  // steps after the Add at which the handler runs
};

TEST_F(LuaTimerServiceTest, TimersRunAtTheSlotStepOfTheirDelay) {
    const std::vector<DueCase> cases = {
        {0, 0, 0, 5, {1}},
        {19, 0, 0, 5, {1}},
        {20, 0, 0, 5, {2}},
        {50, 0, 7, 8, {3}},
        {50, 100, 0, 22, {3, 9, 15, 21}},
        {50, 100, 250, 22, {3, 9, 15, 21}},  // across the turn of wheel 0
        {0, 20, 0, 4, {1, 3}},               // repeats are placed from the time they ran
        {-40, 0, 0, 3, {1}},                 // a past deadline runs at the next step
        {6000, 0, 0, 302, {301}},            // through wheel 1
        {6000, 0, 200, 302, {301}},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " cycle " + std::to_string(c.cycle) + " after " +
                     std::to_string(c.stepsBefore));
        LuaTimerService service("LuaTimer");
        std::vector<int> calls;
        int n = 0;
        for (int i = 0; i < c.stepsBefore; ++i) service.Tick(LuaTimerService::kJiffiesSec);
        service.Add(c.delay, c.cycle, [&](int) {
            calls.push_back(n);
            return true;
        });
        for (n = 1; n <= c.stepsAfter; ++n) service.Tick(LuaTimerService::kJiffiesSec);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(LuaTimerServiceTest, AddDelayRunsOnceWithItsIdAndEnds) {
    Steps(3);
    std::vector<int> ids;
    const int id = timers.AddDelay(0, [&](int got) { ids.push_back(got); });
    EXPECT_TRUE(timers.IsLive(id));
    timers.Tick(0.019f);  // not a whole step yet
    EXPECT_TRUE(ids.empty());
    timers.Tick(0.001f);
    EXPECT_EQ(ids, std::vector<int>{id});
    Steps(20);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_FALSE(timers.IsLive(id));
}

TEST_F(LuaTimerServiceTest, RepeatingTimerEndsWhenItsHandlerReturnsFalse) {
    std::vector<int> calls;
    int runs = 0;
    const int id = timers.Add(50, 100, [&](int) {
        calls.push_back(step);
        return ++runs < 3;
    });
    Steps(40);
    EXPECT_EQ(calls, (std::vector<int>{3, 9, 15}));
    EXPECT_FALSE(timers.IsLive(id));
    EXPECT_EQ(timers.LiveCount(), 0u);
}

TEST_F(LuaTimerServiceTest, HandlerDeletingItselfIsNotCalledAgain) {
    int calls = 0;
    const int id = timers.Add(0, 20, [&](int self) {
        ++calls;
        timers.Delete(self);
        return true;
    });
    Steps(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timers.IsLive(id));
}

TEST_F(LuaTimerServiceTest, DeleteInsideTickSkipsATimerAlreadyDue) {
    std::vector<int> order;
    int second = 0;
    timers.Add(0, 0, [&](int) {
        order.push_back(1);
        timers.Delete(second);
        // Added while running: due at the next step, not in this Tick.
        timers.AddDelay(0, [&](int) { order.push_back(3); });
        return false;
    });
    second = timers.Add(0, 0, [&](int) {
        order.push_back(2);
        return false;
    });
    Steps(1);
    EXPECT_EQ(order, std::vector<int>{1});
    Steps(1);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(LuaTimerServiceTest, OneSecondTickTakesFiftyStepsAndRunsEachDueTimerOnceInSlotOrder) {
    std::vector<int> order;
    for (int i = 49; i >= 0; --i)  // added in reverse: order must come from the slots
        timers.Add(i * 20, 0, [&order, i](int) {
            order.push_back(i);
            return false;
        });
    bool late = false;
    timers.Add(1000, 0, [&](int) { return late = true; });  // slot step 51
    int repeats = 0;
    timers.Add(0, 20, [&](int) { return ++repeats > 0; });

    timers.Tick(1.0f);
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(late);
    EXPECT_EQ(repeats, 1);  // missed periods are not made up
    timers.Tick(LuaTimerService::kJiffiesSec);
    EXPECT_TRUE(late);
}

TEST_F(LuaTimerServiceTest, SixSecondsWaitInWheelOneUntilTheCascade) {
    std::vector<int> calls;
    const int id = timers.Add(6000, 0, Recorder(calls));
    EXPECT_EQ(timers.WheelOf(id), 1);
    Steps(255);
    EXPECT_EQ(timers.WheelOf(id), 1);
    Steps(1);  // wheel 0 completes its turn
    EXPECT_EQ(timers.WheelOf(id), 0);
    Steps(100);
    EXPECT_EQ(calls, std::vector<int>{301});
}

TEST_F(LuaTimerServiceTest, DelaysChooseTheLowestWheelWhoseRangeExceedsThem) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 0},       {5119, 0},      {5120, 1},      {1310719, 1},
        {1310720, 2}, {335544319, 2}, {335544320, 3}, {INT_MAX, 3},  // wheel 3's range wraps to 0
    };
    for (auto [delay, wheel] : cases) {
        const int id = timers.Add(delay, 0, [](int) { return false; });
        EXPECT_EQ(timers.WheelOf(id), wheel) << "delay " << delay;
    }
}

TEST_F(LuaTimerServiceTest, TimerInWheelTwoCascadesDownAndRuns) {
    std::vector<int> calls;
    timers.Add(1310720, 0, Recorder(calls));  // 65,536 steps
    Steps(65536 + 300);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 65537);
}

TEST_F(LuaTimerServiceTest, DeleteOfAnIdThatIsNotLiveChangesNothing) {
    std::vector<int> calls;
    const int kept = timers.Add(40, 0, Recorder(calls));
    const int gone = timers.Add(40, 0, Recorder(calls));
    EXPECT_EQ(timers.Delete(gone), gone);
    EXPECT_EQ(timers.Delete(gone), gone);
    EXPECT_EQ(timers.Delete(12345), 12345);
    EXPECT_EQ(timers.LiveCount(), 1u);
    Steps(5);
    EXPECT_EQ(calls, std::vector<int>{3});
    EXPECT_FALSE(timers.IsLive(kept));
}

TEST_F(LuaTimerServiceTest, IdsKeepCountingAcrossInitWhichDropsEveryTimer) {
    bool ran = false;
    EXPECT_EQ(timers.Add(0, 0, [&](int) { return ran = true; }), 1);
    EXPECT_EQ(timers.Add(6000, 0, [&](int) { return ran = true; }), 2);
    timers.Init();
    EXPECT_EQ(timers.LiveCount(), 0u);
    Steps(400);
    EXPECT_FALSE(ran);
    EXPECT_EQ(timers.Add(0, 0, [](int) { return false; }), 3);
    EXPECT_EQ(timers.nextSn(), 3);
}

TEST_F(LuaTimerServiceTest, InitFromAHandlerEndsTheTickSafely) {
    bool otherRan = false;
    timers.Add(0, 20, [&](int) {
        timers.Init();
        return true;
    });
    timers.Add(0, 0, [&](int) { return otherRan = true; });
    Steps(3);
    EXPECT_FALSE(otherRan);
    EXPECT_EQ(timers.LiveCount(), 0u);
}

TEST_F(LuaTimerServiceTest, ThrowingHandlerIsLoggedNotRescheduledAndTheRestStillRun) {
    Engine::ScopedLogCapture cap;
    int failing = 0;
    const int bad = timers.Add(0, 20, [&](int) -> bool {
        ++failing;
        throw std::runtime_error("boom\nstack traceback:\n\t[string \"t\"]:1: in function 'h'");
    });
    bool after = false;
    timers.Add(0, 0, [&](int) { return after = true; });
    Steps(5);
    EXPECT_EQ(failing, 1);
    EXPECT_TRUE(after);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "in LuaTimer handler of timer " + std::to_string(bad) + ": boom"), 1u);
    EXPECT_TRUE(cap.Contains("stack traceback:"));
    EXPECT_TRUE(timers.IsLive(bad));  // until the scripts delete it
    timers.Delete(bad);
    EXPECT_FALSE(timers.IsLive(bad));
}

}  // namespace
