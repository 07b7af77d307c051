// Tween timeline semantics: progress, kill and complete, delay, loops, time scales,
// destroyed targets, callbacks that throw or change the tween list, ids, curve easing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/ShortcutExtensions.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace Engine;

// Steps a runtime by hand and checks the values, callback counts and state flags that tweens leave
// behind. Linear builds the usual tween over the fixture's value, and its callbacks feed
// completions and kills; tests that need several values let the tweens write to captured locals
// instead. Settings such as delay, loops or target go on after creation and before the first step,
// because a tween reads its start value only when it begins to move. Frames are mostly 0.25 s,
// which a float holds exactly, so elapsed times add up without rounding error.
class TweenCoreTest : public EngineTest::RuntimeTest {
protected:
    /// A linear tween of `value` from its current value to `end` over `duration` seconds.
    std::shared_ptr<TweenerCore<float>> Linear(float end, float duration) {
        // The getter is called when the tween starts, not here, so a test may still change value
        // before the first frame or during a delay.
        auto t = DOTween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
        // A later OnComplete on the same tween replaces this one: the self-killing test below
        // counts completions in its own callback and still expects 1.
        t->SetEase(Ease::Linear)->OnComplete([this] { ++completions; })->OnKill([this] { ++kills; });
        return t;
    }

    // Both the source of the start value and the place where Linear's tweens write.
    float value = 0;
    int completions = 0;
    // Counts ends by Kill and by auto-kill alike, but stays at 0 when a tween stops because its
    // target was destroyed.
    int kills = 0;
};

TEST_F(TweenCoreTest, AdvancesFrameByFrameAndCompletesOnceAtTheEnd) {
    auto t = Linear(10, 1);
    std::vector<float> seen;
    // Four frames fill the one-second duration; the fifth shows that the value holds and that no
    // callback fires again.
    for (int i = 0; i < 5; ++i) {
        runtime.Step(0.25f);
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 5.0f, 7.5f, 10.0f, 10.0f}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);  // auto-kill after completion
    // The test's shared_ptr keeps the tween object readable after auto-kill has made it inactive.
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FLOAT_EQ(t->Elapsed(), 1.0f);
}

TEST_F(TweenCoreTest, KillStopsWhereItIsWithoutCompletion) {
    auto t = Linear(10, 1);
    runtime.StepFrames(2, 0.25f);
    t->Kill();
    // One more second would carry a live tween past its end, so a value still at 5 proves that it
    // stopped.
    runtime.StepFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(t->IsPlaying());

    // Complete and a second Kill after a kill do nothing.
    t->Complete();
    t->Kill();
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenCoreTest, CompleteJumpsToTheEndAndCompletesExactlyOnce) {
    auto t = Linear(10, 1);
    runtime.Step(0.25f);
    t->Complete();
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t->IsActive());  // auto-kill
    // The tween is already auto-killed here, so neither this call nor the frames after it may
    // raise the counts.
    t->Complete();
    runtime.StepFrames(4, 0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenCoreTest, CompleteBeforeTheStartReadsTheStartValueFirst) {
    value = 4;
    auto t = Linear(10, 1);
    t->SetDelay(5);
    // No frame has run and the delay is pending, so Complete itself has to read the start value 4
    // before it writes 10 over it.
    t->Complete();
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FLOAT_EQ(t->startValue(), 4.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenCoreTest, ZeroDurationEndsOnTheFirstFrame) {
    auto t = Linear(10, 0);
    // With a duration of 0 there is no elapsed / duration to compute, so the first frame has to
    // land directly on the end value.
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    runtime.Step(0.25f);
    EXPECT_EQ(completions, 1);
    // Completing a tween that already ended on its own does nothing.
    t->Complete();
    t->Kill();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenCoreTest, KillWithCompleteCompletesThenKills) {
    auto t = Linear(10, 1);
    runtime.Step(0.25f);
    // With auto-kill off, the one kill counted below comes from Kill(true) and not from the
    // completion.
    t->SetAutoKill(false);
    t->Kill(true);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenCoreTest, WithoutAutoKillACompletedTweenStaysAndCanRestart) {
    auto t = Linear(10, 1);
    t->SetAutoKill(false);
    runtime.StepFrames(4, 0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsPlaying());
    // The tween is still active but already complete, so a second Complete must not call the
    // callback again.
    t->Complete();
    EXPECT_EQ(completions, 1);

    // Restart writes the start value back at once, before another frame runs, and re-arms
    // completion, so the count reaches 2 after another full second.
    t->Restart();
    EXPECT_FLOAT_EQ(value, 0.0f);  // back at the start value read the first time
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    runtime.StepFrames(2, 0.25f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(kills, 0);
}

TEST_F(TweenCoreTest, CallbacksMayKillOrCompleteTheirOwnTween) {
    {
        auto t = Linear(10, 1);
        // Takes t by reference: a shared_ptr copy held in the tween's own callback could keep the
        // tween alive through a cycle. In return, t must outlive the frames that may call it.
        t->OnComplete([&] {
            ++completions;
            t->Kill();
            t->Complete();
        });
        runtime.StepFrames(4, 0.25f);
        EXPECT_EQ(completions, 1);
        // The Kill inside the callback and the auto-kill that follows completion count as one
        // kill, and the nested Complete does not call the callback again.
        EXPECT_EQ(kills, 1);
        EXPECT_FLOAT_EQ(value, 10.0f);
        t.reset();
    }
    {
        completions = kills = 0;
        value = 0;
        auto t = Linear(10, 1);
        int updates = 0;
        t->OnUpdate([&] {
            // The second update falls at 0.5 s. That frame's value, 10 x 0.5 = 5, stands, and the
            // two frames left change nothing.
            if (++updates == 2) t->Kill();
        });
        runtime.StepFrames(4, 0.25f);
        EXPECT_FLOAT_EQ(value, 5.0f);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenCoreTest, DelayWaitsThenReadsTheStartValue) {
    auto t = Linear(10, 1);
    t->SetDelay(0.5f);
    runtime.Step(0.25f);
    EXPECT_FALSE(t->IsStarted());
    value = 2;  // changed during the delay: the tween starts from here
    // This frame uses up the 0.5 s delay with nothing left over, so the next two frames are worth
    // exactly half the duration.
    runtime.Step(0.25f);
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 6.0f);  // 2 + 8 x 0.5
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
}

// One loop type with the values expected from a three-loop, one-second tween from 0 to 10. The
// seventh value lies past the end and must repeat the sixth.
struct LoopCase {
    LoopType type;
    std::vector<float> values;  // after each 0.5 s frame
};

// Adds a loop type as parameter while keeping Linear and the counters of the base fixture.
class TweenLoopTest : public TweenCoreTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, ThreeLoopsFrameByFrame) {
    auto t = Linear(10, 1);
    int steps = 0;
    t->SetLoops(3, GetParam().type)->OnStepComplete([&] { ++steps; });
    std::vector<float> seen;
    for (int i = 0; i < 7; ++i) {
        // Two quarter-second frames make one sample, so every second sample up to the sixth falls
        // exactly on a loop boundary.
        runtime.Step(0.25f);
        runtime.Step(0.25f);
        seen.push_back(value);
    }
    // At an inner boundary Restart already shows the new loop's 0, while the last boundary keeps
    // 10. Yoyo runs forward, back and forward, so three loops end at 10. Incremental starts each
    // loop where the last one ended: at 2.5 s it shows 20 + 5 = 25.
    EXPECT_EQ(seen, GetParam().values);
    // The last loop counts as a step too, alongside the single completion.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t->CompletedLoops(), 3);
    // The plain call counts all loops, 3 x 1 s; passing false gives the time within the current
    // loop, which stays at its full 1 s after the end.
    EXPECT_FLOAT_EQ(t->Elapsed(), 3.0f);
    EXPECT_FLOAT_EQ(t->Elapsed(false), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    TweenLoopTypes, TweenLoopTest,
    ::testing::Values(LoopCase{LoopType::Restart, {5, 0, 5, 0, 5, 10, 10}},
                      LoopCase{LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 10}},
                      LoopCase{LoopType::Incremental, {5, 10, 15, 20, 25, 30, 30}}),
    [](const ::testing::TestParamInfo<LoopCase>& info) {
        // Turns the loop type into the readable suffix of each test's name; the names must differ
        // within the suite.
        switch (info.param.type) {
            case LoopType::Restart: return std::string("Restart");
            case LoopType::Yoyo: return std::string("Yoyo");
            case LoopType::Incremental: return std::string("Incremental");
        }
        // Reached only for a value outside the cases above; it gives the lambda a result on every
        // path.
        return std::string("Other");
    });

TEST_F(TweenCoreTest, InfiniteLoopsRunUntilKilled) {
    auto t = Linear(10, 1);
    t->SetLoops(-1, LoopType::Yoyo);
    // Ten whole loops and a quarter of the eleventh. After an even number of loops a yoyo runs
    // forward again, so the value is 10 x 0.25 = 2.5.
    runtime.StepFrames(41, 0.25f);  // 10.25 s
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(t->CompletedLoops(), 10);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(completions, 0);
    t->Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenCoreTest, IndependentTweensIgnoreTimeScaleZero) {
    float scaled = 0, unscaled = 0;
    auto a = DOTween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 10.0f, 1.0f);
    auto b = DOTween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 10.0f, 1.0f);
    a->SetEase(Ease::Linear);
    // SetUpdate(true) puts b on unscaled time; a stays on scaled time and gets frames of zero
    // length while the scale is 0.
    b->SetEase(Ease::Linear)->SetUpdate(true);
    Time::SetTimeScale(0);
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 5.0f);
    Time::SetTimeScale(1);
    // Both move by 2.5 in this frame: a leaves 0 for the first time, and b goes on from 5.
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(scaled, 2.5f);
    EXPECT_FLOAT_EQ(unscaled, 7.5f);
}

TEST_F(TweenCoreTest, PauseHoldsAndPlayGoesOn) {
    auto t = Linear(10, 1);
    runtime.Step(0.25f);
    t->Pause();
    // These frames are worth 0.75 s, enough to finish the tween if paused time counted.
    runtime.StepFrames(3, 0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(t->IsPlaying());
    t->Play();
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenCoreTest, ADestroyedTargetStopsItsTweensWithoutCallbacks) {
    SceneObject* object = SceneObject::Create("Mover");
    Transform* transform = object->transform();
    auto move = ShortcutExtensions::DOMove(*transform, Vector3(10, 0, 0), 1.0f);
    auto linked = Linear(10, 1);
    // This tween reads and writes only the fixture's value, so SetTarget alone ties its life to
    // the object.
    linked->SetTarget(object);
    int moveCallbacks = 0;
    move->SetEase(Ease::Linear)->OnComplete([&] { ++moveCallbacks; })->OnKill([&] { ++moveCallbacks; });
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(transform->position().x, 5.0f);

    Destroy(object);
    // After this frame neither object nor transform may be used; the checks below go through the
    // tweens instead.
    runtime.Step(0.25f);  // freed at the end of this frame
    runtime.StepFrames(4, 0.25f);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(linked->IsActive());
    EXPECT_EQ(moveCallbacks, 0);
    EXPECT_EQ(completions, 0);
    // Unlike Kill, the loss of a target does not call OnKill.
    EXPECT_EQ(kills, 0);
    // The tween reports null rather than a dangling pointer to the freed transform.
    EXPECT_EQ(move->target(), nullptr);
}

TEST_F(TweenCoreTest, AThrowingCallbackIsLoggedAndOtherTweensGoOn) {
    ScopedLogCapture cap;
    auto bad = Linear(10, 0.5f);
    // Replaces the counting callback from Linear. This tween is made before the other one and ends
    // in the same frame, so the throw must not cut short the rest of that update.
    bad->OnComplete([] { throw std::runtime_error("boom in completion"); });
    float other = 0;
    auto good = DOTween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.5f);
    int goodDone = 0;
    good->OnComplete([&] { ++goodDone; });
    runtime.StepFrames(2, 0.25f);
    EXPECT_EQ(cap.Count(LogLevel::Error, "boom in completion"), 1u);
    EXPECT_EQ(goodDone, 1);
    EXPECT_FLOAT_EQ(other, 1.0f);
    EXPECT_FALSE(bad->IsActive());  // completed and auto-killed despite the throw
}

TEST_F(TweenCoreTest, ASetterThatThrowsStopsOnlyItsTween) {
    ScopedLogCapture cap;
    auto bad = DOTween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    auto good = Linear(10, 1);
    runtime.StepFrames(2, 0.25f);
    // Two frames ran but only one error was logged, so the tween was stopped at the first throw
    // and not tried again.
    EXPECT_EQ(cap.Count(LogLevel::Error, "setter broke"), 1u);
    EXPECT_FALSE(bad->IsActive());
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenCoreTest, TweensMadeOrKilledInsideAnUpdateAreSafe) {
    float made = 0;
    std::shared_ptr<TweenerCore<float>> child;
    float victimValue = 0;
    auto victim = DOTween::To([&] { return victimValue; }, [&](float v) { victimValue = v; }, 10.0f, 1.0f);
    victim->SetEase(Ease::Linear);
    auto first = Linear(10, 1);
    first->OnUpdate([&] {
        // Limits the creation and the kill to the first update; without it each frame would
        // replace child with a new tween.
        if (!child) {
            child = DOTween::To([&] { return made; }, [&](float v) { made = v; }, 10.0f, 1.0f);
            child->SetEase(Ease::Linear);
            victim->Kill();
        }
    });
    // `first` was made after `victim`, so the victim moved once before being killed.
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(victimValue, 2.5f);
    EXPECT_FLOAT_EQ(made, 0.0f);  // made during the tween update: moves from the next frame
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(made, 2.5f);
    EXPECT_FLOAT_EQ(victimValue, 2.5f);
    // The two left are first and child; the killed victim no longer counts.
    EXPECT_EQ(DOTween::TotalActiveTweens(), 2);
}

TEST_F(TweenCoreTest, KillAndCompleteByIdAndTarget) {
    SceneObject* object = SceneObject::Create("Target");
    float a = 0, b = 0, c = 0;
    auto ta = DOTween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    auto tb = DOTween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    auto tc = DOTween::To([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f);
    ta->SetId("fly");
    tb->SetId(7);
    tc->SetTarget(object);
    EXPECT_EQ(DOTween::Kill("7"), 0);  // a string id never matches a number id
    EXPECT_EQ(DOTween::Kill(std::int64_t{7}), 1);
    EXPECT_TRUE(DOTween::IsTweening("fly"));
    // Complete returns the number of tweens it matched, and auto-kill then removes tc from the
    // list.
    EXPECT_EQ(DOTween::Complete(object), 1);
    EXPECT_FLOAT_EQ(c, 1.0f);
    // Only ta is left to count: tb was killed by its number and tc ended on completion.
    EXPECT_EQ(DOTween::KillAll(), 1);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_FALSE(tb->IsActive());
    EXPECT_EQ(DOTween::TotalActiveTweens(), 0);
}

TEST_F(TweenCoreTest, CurveEasingFollowsTheCurveOverNormalisedTime) {
    // Up to the end value at half time, back to the start at the end.
    const AnimationCurve curve({Keyframe(0, 0, 0, 2), Keyframe(0.5f, 1, 2, -2), Keyframe(1, 0, -2, 0)});
    // Over two seconds each pair of frames is 0.25 of normalised time, so the four samples fall at
    // 0.25, 0.5, 0.75 and 1.
    auto t = Linear(10, 2);
    t->SetEase(curve);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        runtime.Step(0.25f);
        runtime.Step(0.25f);
        seen.push_back(value);
    }
    EXPECT_NEAR(seen[0], 10 * curve.Evaluate(0.25f), 1e-4);
    EXPECT_NEAR(seen[1], 10.0f, 1e-4);
    EXPECT_NEAR(seen[2], 10 * curve.Evaluate(0.75f), 1e-4);
    // The curve ends at 0, so the completed tween rests at its start value and is not forced to
    // 10.
    EXPECT_NEAR(seen[3], 0.0f, 1e-4);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenCoreTest, RelativeEndAndFromValues) {
    value = 50;
    auto t = Linear(-100, 1);
    // Makes the end an offset from the start value: 50 + (-100) = -50.
    t->SetRelative();
    runtime.StepFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(value, -50.0f);

    value = 3;
    auto f = Linear(0, 1);
    // The tween now runs from 8 to the value current at this point, 3, and the end of 0 given to
    // Linear plays no part. Halfway that is 8 - 5 x 0.5 = 5.5; a run to 0 would show 4.
    f->From(8.0f);
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 5.5f);  // from 8 back to the current 3
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenCoreTest, DefaultsApplyToNewTweens) {
    DOTween::Defaults().defaultEaseType = Ease::Linear;
    DOTween::Defaults().defaultAutoKill = false;
    // Calls To directly because Linear sets an ease itself and would hide the default.
    auto t = DOTween::To([this] { return value; }, [this](float v) { value = v; }, 10.0f, 1.0f);
    EXPECT_EQ(t->easeType(), Ease::Linear);
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    runtime.StepFrames(3, 0.25f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_TRUE(t->IsActive());
    auto unset = DOTween::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    unset->SetEase(Ease::Unset);  // Unset reads as the default
    EXPECT_EQ(unset->easeType(), Ease::Linear);
    {
        // Defaults are per runtime: a new one starts from the library's own.
        Runtime second(Options());
        // To takes no runtime argument; while second exists, new tweens take its defaults and not
        // the ones changed above.
        auto other = DOTween::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
        EXPECT_EQ(other->easeType(), Ease::OutQuad);
        EXPECT_TRUE(other->autoKill());
    }
}

TEST_F(TweenCoreTest, SequencePlaysItsItemsInOrder) {
    float x = 0;
    std::vector<std::string> journal;
    auto first = DOTween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
    auto second = DOTween::To([&] { return x; }, [&](float v) { x = v; }, 20.0f, 1.0f);
    first->SetEase(Ease::Linear)->OnComplete([&] { journal.push_back("first"); });
    second->SetEase(Ease::Linear);
    auto s = DOTween::MakeSequence();
    s->Append(first)->AppendCallback([&] { journal.push_back("callback"); })->AppendInterval(0.5f)->Append(second);
    s->OnComplete([&] { journal.push_back("sequence"); });
    // 1 for the first tween, 0 for the callback, 0.5 for the interval and 1 for the second tween.
    EXPECT_FLOAT_EQ(s->Duration(), 2.5f);

    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 5.0f);
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 10.0f);
    // The callback sits exactly at 1 s, so it runs in the frame that completes the first tween,
    // and after that tween's own callback.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "callback"}));
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 10.0f);  // the interval
    runtime.StepFrames(2, 0.25f);
    // 10 + (20 - 10) x 0.5 = 15. A start value of 0 read at Append time would give 10 here.
    EXPECT_FLOAT_EQ(x, 15.0f);  // the second tween starts from where the first ended
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 20.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "callback", "sequence"}));
    EXPECT_FALSE(s->IsActive());
    EXPECT_FALSE(first->IsActive());  // nested tweens die with their sequence
}

TEST_F(TweenCoreTest, SequenceLoopsRestartTheirItems) {
    float x = 0;
    int calls = 0;
    auto move = DOTween::To([&] { return x; }, [&](float v) { x = v; }, 8.0f, 0.5f);
    move->SetEase(Ease::Linear);
    auto s = DOTween::MakeSequence();
    // One loop lasts 0.5 s, with the callback at its very end, so it must fire on each pass before
    // the sequence wraps or finishes.
    s->Append(move)->AppendCallback([&] { ++calls; })->SetLoops(2);
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(x, 4.0f);
    runtime.Step(0.25f);
    EXPECT_EQ(calls, 1);
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(x, 4.0f);  // the second loop starts over
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenCoreTest, KillingASequenceStopsItsTweens) {
    float x = 0, y = 0;
    auto a = DOTween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
    auto b = DOTween::To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 1.0f);
    a->SetEase(Ease::Linear);
    b->SetEase(Ease::Linear);
    auto s = DOTween::MakeSequence();
    // Join starts b together with a, not after it, so both stand at 5 after half a second.
    s->Append(a)->Join(b);
    a->Kill();  // ignored: the sequence owns it
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);
    s->Kill();
    // Without the kill these frames would bring both tweens to 10.
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
}

}  // namespace
