/*
 * Drives a timer service by hand and checks at which 20 ms slot step its handlers run, in what
 * order, and what deletion, reset, exceptions and jumps of days do to them. Time passes just
 * through Tick, so no test waits on a real clock. A delay of d ms runs at step d / 20 + 1, counted
 * from the Add, and that formula gives most of the expected numbers below. Timers wait in one of
 * four wheels and cascade to a lower one as their time comes near, which WheelOf makes visible.
 */
#include "script/LuaTimerService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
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
        // The counter goes up before the Tick, so a handler that runs inside the first Tick sees
        // step 1, not 0.
        for (int i = 0; i < n; ++i) {
            ++step;
            timers.Tick(LuaTimerService::kJiffiesSec);
        }
    }

    // A handler that records the step it ran at and returns `again`.
    LuaTimerService::Handler Recorder(std::vector<int>& calls, bool again = true) {
        // The vector is held by reference, so it must outlive any later Tick that can still run
        // this handler. With a cycle of 0 the timer ends after one run even if `again` is true.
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
    // 50 ms covers two whole steps and so runs at step 3. A cycle of 100 ms adds 100 / 20 + 1 = 6
    // steps to the step it ran at, giving 3, 9, 15, 21. In the third such row the wheel stands at
    // 250 of its 256 slots, so the later runs fall beyond its turn.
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
        // The handler reads `n` by reference, so the loop below has to count with this same
        // variable for the recorded steps to be right.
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
    // 19 ms and 1 ms add up to one slot step, so the service has to carry the unused part of a
    // Tick over to the next.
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
    // The result is true at steps 3 and 9 and false at step 15, which ends the timer; without that
    // it would run again at 21.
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
    // The handler still returns true after deleting itself, so this checks that the deletion
    // outweighs the request to repeat.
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
    // Filled in after the first Add, because the first handler needs an id that does not exist
    // yet. Both timers share a slot and run in the order they were added.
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

    // One second is 50 steps, and delays 0 to 980 ms fall on steps 1 to 50. The repeating timer is
    // placed anew from the clock at the end of this Tick, hence its single run.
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
    // 6000 ms are 300 steps, more than the 256 slots of wheel 0. The timer moves down at step 256
    // and then has 45 steps left until 301.
    Steps(255);
    EXPECT_EQ(timers.WheelOf(id), 1);
    Steps(1);  // wheel 0 completes its turn
    EXPECT_EQ(timers.WheelOf(id), 0);
    Steps(100);
    EXPECT_EQ(calls, std::vector<int>{301});
}

TEST_F(LuaTimerServiceTest, DelaysChooseTheLowestWheelWhoseRangeExceedsThem) {
    // The borders are 256, 65,536 and 16,777,216 steps of 20 ms: 5120, 1310720 and 335544320 ms.
    // Each pair of rows tests the last delay below a border and the first one on it.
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
    // Delete hands back the id it was given whether or not that timer was live, so its result
    // cannot tell whether something was removed.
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
    // 400 steps go past step 301, where the second dropped timer would have run had it stayed in
    // wheel 1.
    Steps(400);
    EXPECT_FALSE(ran);
    EXPECT_EQ(timers.Add(0, 0, [](int) { return false; }), 3);
    // nextSn gives the id handed out last, here 3, not the one that follows.
    EXPECT_EQ(timers.nextSn(), 3);
}

TEST_F(LuaTimerServiceTest, InitFromAHandlerEndsTheTickSafely) {
    bool otherRan = false;
    timers.Add(0, 20, [&](int) {
        timers.Init();
        return true;
    });
    // Due in the same slot behind the resetting handler, so it would run if the Tick went on with
    // timers that Init has dropped.
    timers.Add(0, 0, [&](int) { return otherRan = true; });
    Steps(3);
    EXPECT_FALSE(otherRan);
    EXPECT_EQ(timers.LiveCount(), 0u);
}

TEST_F(LuaTimerServiceTest, ThrowingHandlerIsLoggedNotRescheduledAndTheRestStillRun) {
    Engine::ScopedLogCapture cap;
    int failing = 0;
    // The cycle of 20 ms would give further runs within the five steps; a count of 1 shows that
    // the exception stopped the repeats.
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

TEST_F(LuaTimerServiceTest, TickOfDaysReturnsAndRunsWhatFellDueOnceEach) {
    // One timer per wheel, a repeating one, and one due after the jump.
    std::vector<int> order;
    auto once = [&](int tag) {
        return [&order, tag](int) {
            order.push_back(tag);
            return false;
        };
    };
    timers.Add(0, 0, once(0));
    timers.Add(6'000, 0, once(1));
    timers.Add(1'310'720, 0, once(2));
    timers.Add(400'000'000, 0, once(3));
    int repeats = 0;
    timers.Add(20, 20, [&](int) { return ++repeats > 0; });
    const int later = timers.Add(INT_MAX, 0, once(9));  // 24.8 days

    // 1e6 s are 50,000,000 steps. The longest of the four one-shot delays needs 20,000,001 and
    // INT_MAX ms needs 107,374,183, so the latter stays live until the second long Tick.
    timers.Tick(1e6);  // 11.6 days in one call
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(timers.steps(), 50'000'000);
    EXPECT_TRUE(timers.IsLive(later));
    timers.Tick(0.04);  // the repeating timer carries on from now
    EXPECT_EQ(repeats, 2);
    timers.Tick(1.2e6);
    EXPECT_EQ(order.back(), 9);
    EXPECT_EQ(timers.LiveCount(), 1u);  // only the repeating one
}

TEST_F(LuaTimerServiceTest, LongTicksRunTheSameTimersAsShortOnesEachOnce) {
    // Delays over all four wheels. The reference takes 40 steps (0.8 s) per tick; long ticks
    // skip the empty stretches. Order may differ: a cascade during one long tick places
    // timers by the clock at its end.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> delay(0, 450'000'000);
    std::vector<int> delays(3000);
    for (int& d : delays) d = delay(rng);
    auto run = [&](double firstTick, int ticks) {
        LuaTimerService service("LuaTimer");
        service.Tick(firstTick);  // wheel heads away from 0
        std::vector<int> fired;
        for (std::size_t i = 0; i < delays.size(); ++i)
            service.Add(delays[i], 0, [&fired, i](int) {
                fired.push_back(static_cast<int>(i));
                return false;
            });
        // The same 400,000 s are split into `ticks` equal parts: 500,000 parts of 0.8 s, seven
        // long ones, or a single one.
        for (int t = 0; t < ticks; ++t) service.Tick(400'000.0 / ticks);
        std::sort(fired.begin(), fired.end());
        return fired;
    };
    std::vector<int> due;
    // Delays in the last 20 ms of the span are not demanded, which leaves one step of room for
    // rounding. Delays can reach 450,000,000 ms, so some timers are not due at all.
    for (std::size_t i = 0; i < delays.size(); ++i)
        if (delays[i] < 400'000'000 - 20) due.push_back(static_cast<int>(i));
    for (double first : {0.0, 3.14, 5000.0}) {
        SCOPED_TRACE(first);
        const std::vector<int> stepped = run(first, 500'000);
        EXPECT_TRUE(std::includes(stepped.begin(), stepped.end(), due.begin(), due.end()));
        // The list is sorted, so two equal neighbours would mean that a timer ran twice.
        EXPECT_EQ(std::adjacent_find(stepped.begin(), stepped.end()), stepped.end());
        EXPECT_EQ(run(first, 1), stepped);
        EXPECT_EQ(run(first, 7), stepped);
    }
}

TEST_F(LuaTimerServiceTest, TimersRunOnTimeAfterTwoHundredHours) {
    timers.Tick(200.0 * 3600.0);
    // A 60 Hz frame loop with frame times as the engine hands them (float seconds).
    const double frame = static_cast<double>(1.0f / 60.0f);
    std::vector<double> fired;
    const double start = timers.nowTime();
    timers.AddDelay(6'000, [&](int) { fired.push_back(timers.nowTime() - start); });
    int repeats = 0;
    timers.Add(0, 100, [&](int) { return ++repeats > 0; });
    for (int i = 0; i < 8 * 60; ++i) timers.Tick(frame);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 6.0);
    // The run may come up to one slot step late, and is noticed up to one frame after that. A
    // clock that lost precision after 720,000 s would miss this bound.
    EXPECT_LT(fired[0], 6.0 + 0.02 + frame);
    EXPECT_GE(repeats, 60);  // every 120 ms over 8 s
    EXPECT_LE(repeats, 68);
}

TEST_F(LuaTimerServiceTest, NegativeOrNonFiniteElapsedTimeIsAnErrorAndChangesNothing) {
    bool ran = false;
    timers.AddDelay(0, [&](int) { ran = true; });
    // 2e9 is finite and positive but refused too, so there is an upper limit on one Tick. The
    // pending timer must outlast the refused calls and run with the next valid one.
    for (double bad : {-0.02, -1e-9, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 2e9}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(timers.Tick(bad), std::invalid_argument);
        EXPECT_EQ(timers.nowTime(), 0.0);
        EXPECT_FALSE(ran);
    }
    timers.Tick(0.02);
    EXPECT_TRUE(ran);
}

}  // namespace
