// The blink: when the object is hidden and shown again, how the blink ends, what disabling
// does, and the animator's "show" state.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "effects/PlayBlink.h"
#include "engine/EngineTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Orvane::PlayBlink;

// Plays the blink in steps of 0.05 s and turns what it sees into spans of hidden time, which are
// compared with the expected ones. Hidden here means a local scale of zero, not an inactive
// object. The fixture makes one object with its blink, and the tests replay it many times, so each
// Play must undo what the previous run left. Timings are counted from the moment of Play.
constexpr float kFrame = 0.05f;
using Spans = std::vector<std::pair<float, float>>;  // hidden from, to (seconds after Play)

class PlayBlinkTest : public EngineTest::RuntimeTest {
protected:
    // Steps one frame after adding the component, so it has started before a test calls Play and
    // the start does not fall into the measured time.
    PlayBlinkTest() {
        object = SceneObject::Create("Peg");
        blink = object->AddComponent<PlayBlink>();
        runtime.Step(kFrame);  // started
    }

    bool Hidden() const { return object->transform()->localScale() == Vector3(0, 0, 0); }

    /// Plays and steps `seconds`, noting when the object was hidden (a span still open at
    /// the end closes at `seconds`).
    Spans Run(float seconds) {
        const double start = Engine::Time::timeAsDouble();
        blink->Play();
        EXPECT_FALSE(Hidden()) << "shown at once";
        Spans spans;
        bool hidden = false;
        // Adding 0.5 rounds to the nearest frame. A quotient such as 59.9999 would otherwise be
        // cut to 59, and the run would end a frame early.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            runtime.Step(kFrame);
            const float t = static_cast<float>(Engine::Time::timeAsDouble() - start);
            // Opens a span when the object turns hidden, with the end of the run as its
            // provisional close. The next line replaces that close if the object is shown again.
            if (Hidden() && !hidden) spans.emplace_back(t, seconds);
            if (!Hidden() && hidden) spans.back().second = t;
            hidden = Hidden();
        }
        return spans;
    }

    static void ExpectSpans(const Spans& actual, const Spans& expected) {
        // Stops the comparison when the counts differ, so the loop never reads past the shorter
        // list. The assert leaves only this helper, and the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].first, expected[i].first, 1e-3) << "span " << i;
            EXPECT_NEAR(actual[i].second, expected[i].second, 1e-3) << "span " << i;
        }
    }

    SceneObject* object = nullptr;
    PlayBlink* blink = nullptr;
};

TEST_F(PlayBlinkTest, HidesAndShowsOnTheIntervalsAndEndsAsConfigured) {
    struct Case {
        const char* name;
        float interval;
        int count;
        bool endShow;
        Spans hidden;
        bool endsHidden;
    };
    // The count is of hidings. With 0.4 s and a count of 3, the object hides at 0.4 and 1.2 and
    // shows at 0.8 and 1.6; the third hiding, at 2.0, ends the blink. With endShow it stays shown
    // there, so only two spans appear; without it, the third span lasts to the end of the run.
    const Case cases[] = {
        {"defaults", 0.4f, 3, true, {{0.4f, 0.8f}, {1.2f, 1.6f}}, false},
        {"three, ending hidden", 0.4f, 3, false, {{0.4f, 0.8f}, {1.2f, 1.6f}, {2.0f, 3.0f}}, true},
        {"one, ending hidden", 0.4f, 1, false, {{0.4f, 3.0f}}, true},
        {"two at 0.25 s", 0.25f, 2, true, {{0.25f, 0.5f}}, false},
        // A count below one ends at the first hiding instead of blinking for ever.
        {"zero", 0.4f, 0, true, {}, false},
        {"negative, ending hidden", 0.4f, -2, false, {{0.4f, 3.0f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blink->timeInterval = c.interval;
        blink->blinkCount = c.count;
        blink->endShow = c.endShow;
        ExpectSpans(Run(3.0f), c.hidden);
        EXPECT_EQ(Hidden(), c.endsHidden);
        EXPECT_FALSE(blink->IsInvoking()) << "the blink has ended";
    }
}

TEST_F(PlayBlinkTest, PlayAgainRestartsTheBlinkFromTheBeginning) {
    blink->Play();
    runtime.StepFrames(10, kFrame);  // 0.5 s: hidden, one hiding counted
    ASSERT_TRUE(Hidden());
    ASSERT_EQ(blink->curBlickCount, 1);
    // The first span begins 0.4 s after the second Play. Had the old blink gone on, the object
    // would have been shown again after only 0.3 s.
    ExpectSpans(Run(3.0f), {{0.4f, 0.8f}, {1.2f, 1.6f}});
    // The count started over from zero. Kept from the first run, it would have been 1 before the
    // first new hiding.
    EXPECT_EQ(blink->curBlickCount, 3);
}

TEST_F(PlayBlinkTest, DisablingHidesTheObjectAndEndsTheBlink) {
    for (const bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "object deactivated" : "component disabled");
        blink->Play();
        runtime.StepFrames(3, kFrame);  // 0.15 s: shown
        ASSERT_FALSE(Hidden());
        if (deactivate) object->SetActive(false);
        else blink->SetEnabled(false);
        EXPECT_TRUE(Hidden());
        EXPECT_FALSE(blink->IsInvoking());
        if (deactivate) object->SetActive(true);
        else blink->SetEnabled(true);
        // Two seconds cover several intervals of 0.4 s, so a leftover step would show the object
        // again or raise the count.
        runtime.StepFrames(40, kFrame);
        EXPECT_TRUE(Hidden()) << "no step of the old blink runs";
        EXPECT_EQ(blink->curBlickCount, 0);
        // Play activates the object and blinks again.
        if (deactivate) object->SetActive(false);
        // In the deactivated pass this Play must also wake the object. The run of 2.5 s reaches
        // past the end of the blink at 2.0 s.
        ExpectSpans(Run(2.5f), {{0.4f, 0.8f}, {1.2f, 1.6f}});
        EXPECT_TRUE(object->activeSelf());
    }
}

TEST_F(PlayBlinkTest, PlayStartsTheAnimatorsShowStateFromItsBeginning) {
    SceneObject* peg = SceneObject::Create("AnimatedPeg");
    auto* animator = peg->AddComponent<Engine::Animator>();
    animator->clips = {{"idle", 1.0f, true, 0, {}}, {"show", 2.0f, false, 0, {}}};
    peg->SetActive(false);  // woken by Play: its first blink plays the state too
    auto* animated = peg->AddComponent<PlayBlink>();
    // The object was inactive when the component was added, so the animator is not looked up until
    // Play activates it.
    EXPECT_EQ(animated->animator.Get(), nullptr);

    animated->Play();
    EXPECT_TRUE(peg->activeSelf());
    EXPECT_EQ(animated->animator.Get(), animator);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "show");
    runtime.StepFrames(10, kFrame);
    // Ten frames are 0.5 s of the 2 s clip, a quarter of its length. The tolerance is less than
    // one frame, which is 0.025 here.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 0.02f);

    animated->Play();  // the playing state starts over
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // Without an animator the blink runs all the same.
    EXPECT_EQ(blink->animator.Get(), nullptr);
    ExpectSpans(Run(2.5f), {{0.4f, 0.8f}, {1.2f, 1.6f}});
}

TEST_F(PlayBlinkTest, AnIntervalNotAboveZeroIsRefusedBeforeAnythingChanges) {
    // A scale that is neither zero nor one shows that the refused Play touched nothing, since
    // hiding or showing would have overwritten it.
    object->transform()->SetLocalScale(Vector3(2, 2, 2));
    for (const float interval : {0.0f, -0.4f}) {
        blink->timeInterval = interval;
        EXPECT_THROW(blink->Play(), Engine::ArgumentError) << interval;
        EXPECT_EQ(object->transform()->localScale(), Vector3(2, 2, 2));
        EXPECT_FALSE(blink->IsInvoking());
    }
}

}  // namespace
