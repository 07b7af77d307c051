// The fly tools: every tool lands exactly on its target and calls back once; cancel and
// complete during a flight; the random target's bounds; flights between transforms; a
// destroyed object; the Bezier path and its points.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlyTestSupport.h"
#include "effects/BezierFly.h"
#include "effects/BezierMath.h"
#include "effects/FlyCurveTool.h"
#include "effects/FlyTool.h"
#include "effects/FlyToolAnimationCurve.h"
#include "effects/FlyToolStatic.h"
#include "engine/core/GlobalRandom.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/Tweener.h"

namespace {

using Engine::Ease;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;
using Orvane::BezierFly;
using Orvane::BezierMath;
using Orvane::FlyTool;
using Orvane::FlyToolStatic;

// Starts flights, steps the runtime in frames of 0.1 s and compares the position, the stored tween
// and the number of callbacks before, during and after the flight. Most flights move the fixture's
// own object through its tool and count in the shared counter; the table-driven tests build a new
// object per case so that flights do not mix. A flight of 0.5 s needs five frames, and the tests
// step beyond that to show that nothing happens twice. The curve formulas are checked last,
// without a runtime.
const Vector3 kStart(1, 2, 0);
const Vector3 kTarget(-4, 7, 3);

class FlyToolTest : public FlyTest::FlyFixture {
protected:
    // The base fixture is constructed first, so its object already exists when this initializer
    // adds the tool to it.
    FlyTool* tool = flyer->AddComponent<FlyTool>();
};

TEST_F(FlyToolTest, EveryToolPutsTheObjectOnTheStartLandsExactlyOnTheTargetAndCallsBackOnce) {
    // An overshooting curve: the flight passes the target and must still end on it.
    const Engine::AnimationCurve overshoot({{0, 0}, {0.6f, 1.4f}, {1, 1}});
    // Wraps each tool's own call behind one signature, so a single loop can check them all. The
    // flag local selects which position the loop reads, and it must match the call made in fly.
    struct Case {
        std::string name;
        float time;
        bool local;
        std::function<void(SceneObject*, float, Orvane::FlyCallback)> fly;
    };
    const std::vector<Case> cases = {
        {"FlyTool.FlyPos, time 0", 0.0f, false,
         [](SceneObject* o, float t, auto cb) { o->AddComponent<FlyTool>()->FlyPos(kStart, kTarget, t, cb); }},
        {"FlyTool.FlyPos", 0.5f, false,
         [](SceneObject* o, float t, auto cb) { o->AddComponent<FlyTool>()->FlyPos(kStart, kTarget, t, cb); }},
        {"FlyTool.FlyLocalPos under a moved parent", 0.5f, true,
         [](SceneObject* o, float t, auto cb) { o->AddComponent<FlyTool>()->FlyLocalPos(kStart, kTarget, t, cb); }},
        {"FlyToolAnimationCurve.FlyPos, overshooting curve", 0.5f, false,
         [&](SceneObject* o, float t, auto cb) {
             // The lambda holds the curve by reference, which works because the case list is used
             // only while this test's local curve is alive.
             auto* c = o->AddComponent<Orvane::FlyToolAnimationCurve>();
             c->curve = overshoot;
             c->FlyPos(kStart, kTarget, t, cb);
         }},
        {"FlyCurveTool.FlyLocalPos, time 0", 0.0f, true,
         [&](SceneObject* o, float t, auto cb) {
             auto* c = o->AddComponent<Orvane::FlyCurveTool>();
             c->Curve = overshoot;
             c->FlyLocalPos(kStart, kTarget, t, cb);
         }},
        {"FlyToolStatic.FlyPos, OutBack", 0.5f, false,
         [](SceneObject* o, float t, auto cb) {
             // An assert inside a lambda leaves only the lambda, so the position and callback
             // checks in the loop still run after a failure here.
             ASSERT_NE(FlyToolStatic::FlyPos(o->transform(), kStart, kTarget, t, Ease::OutBack, cb), nullptr);
         }},
        {"FlyToolStatic.FlyLocalPos, time 0", 0.0f, true,
         [](SceneObject* o, float t, auto cb) {
             FlyToolStatic::FlyLocalPos(o->transform(), kStart, kTarget, t, Ease::Linear, cb);
         }},
    };
    SceneObject* parent = SceneObject::Create("Parent");
    // The offset keeps local and world positions apart: the world start (1, 2, 0) is local (-99,
    // 2, 0) under this parent, so a tool that mixed up the two would miss.
    parent->transform()->SetPosition(Vector3(100, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* object = SceneObject::Create(c.name, parent->transform());
        // Reads the position in the space the case flies in, and is used both inside the callback
        // and between frames.
        auto position = [&] { return c.local ? object->transform()->localPosition() : object->transform()->position(); };
        int called = 0;
        Vector3 atCallback;
        c.fly(object, c.time, [&] {
            ++called;
            // Recorded inside the callback, because a check made after the frame could not tell
            // whether the snap came before or after the call.
            atCallback = position();
        });
        // No frame has run yet, so the tool itself must place the object on the start, even when
        // the time is 0.
        EXPECT_EQ(position(), kStart) << "on the start at once";
        if (c.time > 0) {
            // Two frames are 0.2 s of the 0.5 s flight, so the object has left the start and must
            // not have called back.
            Frames(2);
            EXPECT_NE(position(), kStart);
            EXPECT_NE(position(), kTarget);
            EXPECT_EQ(called, 0);
        }
        // Four more frames make 0.6 s, one frame past the end of a 0.5 s flight. A flight of time
        // 0 must land within a single frame.
        Frames(c.time > 0 ? 4 : 1);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(atCallback, kTarget) << "snapped before the callback";
        Frames(10);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(position(), kTarget);
    }
}

TEST_F(FlyToolTest, CancelLeavesTheObjectMidwayAndCompleteLandsItOnce) {
    // With a linear ease the position follows the time directly, so five of ten frames give x = 5.
    tool->ease = Ease::Linear;
    tool->CancelFly();  // nothing to cancel or complete yet
    tool->CompleteFly();

    tool->FlyPos(Vector3(0, 0, 0), Vector3(10, 0, 0), 1.0f, Counter());
    Frames(5);
    tool->CancelFly();
    EXPECT_EQ(tool->tween, nullptr);
    // Ten frames exceed the 0.5 s that were left, so a flight still alive would reach x = 10 and
    // call back.
    Frames(10);
    EXPECT_FLOAT_EQ(tf()->position().x, 5.0f) << "stays where it was cancelled";
    EXPECT_EQ(calls, 0);

    tool->FlyPos(Vector3(0, 0, 0), Vector3(10, 0, 0), 1.0f, Counter());
    Frames(3);
    // At 0.3 s the object is near x = 3. Completing moves it to the end and calls back within this
    // call, without another frame.
    tool->CompleteFly();
    EXPECT_EQ(tf()->position(), Vector3(10, 0, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tool->tween, nullptr);
    Frames(10);
    // The tween was cleared by the first completion, so this call finds nothing to finish and the
    // count stays at 1.
    tool->CompleteFly();
    EXPECT_EQ(calls, 1);

    // A flight that ended on its own is not completed again.
    tool->FlyPos(Vector3(0, 0, 0), Vector3(-3, 0, 0), 0.2f, Counter());
    Frames(3);
    EXPECT_EQ(calls, 2);
    // Moves the object off the landing point (-3, 0, 0), so that a second snap by CompleteFly
    // would be visible.
    tf()->SetPosition(Vector3(1, 1, 1));
    tool->CompleteFly();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tf()->position(), Vector3(1, 1, 1)) << "no second snap";
}

TEST_F(FlyToolTest, CompleteFlyKeepsTheFlightItsCompletionStarts) {
    // This callback runs inside CompleteFly and stores a new flight in the same tool. CompleteFly
    // must therefore not clear the stored tween after calling back, or the new flight would be
    // lost to later cancels.
    tool->FlyPos(Vector3(0, 0, 0), Vector3(5, 0, 0), 1.0f, [this] {
        ++calls;
        tool->FlyPos(Vector3(5, 0, 0), Vector3(5, 5, 0), 0.5f, Counter());
    });
    Frames(2);
    tool->CompleteFly();
    // Only the first flight was completed. The chained one has not been finished along with it.
    EXPECT_EQ(calls, 1);
    ASSERT_NE(tool->tween, nullptr) << "the chained flight stays stored";
    // The chained flight takes 0.5 s, so five frames land it and the sixth is spare.
    Frames(6);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tf()->position(), Vector3(5, 5, 0));
}

TEST_F(FlyToolTest, DisablingCancelsTheFlightOfTheComponentToolsButNotOfTheCurveTool) {
    tool->FlyPos(Vector3(0, 0, 0), Vector3(10, 0, 0), 1.0f, Counter());
    Frames(3);
    tool->SetEnabled(false);
    // Read after disabling, so that any movement in the following ten frames, more than the 0.7 s
    // left, would show as a difference.
    const Vector3 stopped = tf()->position();
    Frames(10);
    EXPECT_EQ(tf()->position(), stopped);
    EXPECT_EQ(tool->tween, nullptr);

    // A separate object keeps this flight from competing with the first tool for the same
    // transform.
    auto* curveObject = SceneObject::Create("Curve");
    auto* curveTool = curveObject->AddComponent<Orvane::FlyCurveTool>();
    curveTool->Curve = Engine::AnimationCurve({{0, 0}, {1, 1}});
    curveTool->FlyPos(Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f, Counter());
    curveTool->SetEnabled(false);
    Frames(6);
    // The counter is shared with the first tool, so exactly 1 also shows that the cancelled flight
    // never called back.
    EXPECT_EQ(calls, 1) << "the curve tool flies on while disabled";
    // The component is still disabled here, and this flight starts all the same. Dispose then
    // stops it after 0.2 s of its 0.5 s.
    curveTool->FlyPos(Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f, Counter());
    Frames(2);
    curveTool->Dispose();
    Frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(curveObject->transform()->position().x, 10.0f);
}

TEST_F(FlyToolTest, FlyTFRandomLandsUpAndRightOfTheTargetWithinItsBounds) {
    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetPosition(Vector3(2, -1, 5));
    SceneObject* start = SceneObject::Create("Start");
    // A set seed makes the 2000 draws repeatable and lets the second half of the test draw the
    // first target again.
    Engine::GlobalRandom::InitState(20240601);
    // The starting values lie outside the possible offsets on the wrong side, so the first draw
    // replaces all four.
    float minX = 100, maxX = -100, minY = 100, maxY = -100;
    std::vector<Vector3> first;
    for (int i = 0; i < 2000; ++i) {
        auto flight = FlyToolStatic::FlyTFRandom(tf(), start->transform(), target->transform(), 1.0f, Ease::Linear,
                                                 nullptr);
        // The call returns a general flight handle, and the end value is only reachable through
        // the tween typed for vectors.
        auto vector = std::dynamic_pointer_cast<Engine::TweenerCore<Vector3>>(flight);
        ASSERT_NE(vector, nullptr);
        const Vector3 offset = vector->endValue() - target->transform()->position();
        // Killed before any frame runs, so the 2000 flights neither move the object nor pile up.
        flight->Kill();
        if (i < 5) first.push_back(offset);
        ASSERT_GE(offset.x, 0.0f);
        ASSERT_LE(offset.x, 3.7f);
        ASSERT_GE(offset.y, 0.0f);
        ASSERT_LE(offset.y, 4.8f);
        ASSERT_EQ(offset.z, 0.0f);
        minX = std::min(minX, offset.x), maxX = std::max(maxX, offset.x);
        minY = std::min(minY, offset.y), maxY = std::max(maxY, offset.y);
    }
    // The outer 0.05 is about 1.4% of the 3.7 range, so evenly spread draws would put some 27 of
    // 2000 there. This shows that the range is really used up to its edges and not merely
    // respected.
    EXPECT_LT(minX, 0.05f);
    EXPECT_GT(maxX, 3.65f);
    EXPECT_LT(minY, 0.05f);
    EXPECT_GT(maxY, 4.75f);

    // The same seed draws the same targets; the flight lands on its target fixed at the call.
    Engine::GlobalRandom::InitState(20240601);
    int landed = 0;
    tool->FlyTFRandom(start->transform(), target->transform(), 0.3f, [&] { ++landed; });
    // Moving the target during this flight must not matter, unlike FlyTF, which follows the target
    // to its last position.
    target->transform()->SetPosition(Vector3(50, 50, 50));
    Frames(4);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(tf()->position(), Vector3(2, -1, 5) + first[0]);
}

TEST_F(FlyToolTest, FlyTFSnapsToWhereTheTargetIsAtTheEnd) {
    SceneObject* start = SceneObject::Create("Start");
    start->transform()->SetPosition(Vector3(-1, 0, 0));
    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetPosition(Vector3(4, 0, 0));
    tool->FlyTF(start->transform(), target->transform(), 0.5f, Counter());
    EXPECT_EQ(tf()->position(), Vector3(-1, 0, 0));
    Frames(2);
    // Moved at 0.2 s of the 0.5 s flight. The landing must use this new position and not (4, 0,
    // 0), where the target was at the call.
    target->transform()->SetPosition(Vector3(4, 9, 0));
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tf()->position(), Vector3(4, 9, 0));

    // A target destroyed during the flight: it lands where the target was at the call.
    tool->FlyTF(start->transform(), target->transform(), 0.5f, Counter());
    Frames(2);
    Engine::Destroy(target);
    Frames(4);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tf()->position(), Vector3(4, 9, 0));

    // No transform to fly from or to: nothing moves and nothing is stored.
    tool->CancelFly();
    tool->FlyTF(nullptr, start->transform(), 0.1f, Counter());
    EXPECT_EQ(FlyToolStatic::FlyTF(tf(), start->transform(), nullptr, 0.1f, Ease::Linear, Counter()), nullptr);
    EXPECT_EQ(FlyToolStatic::FlyPos(nullptr, kStart, kTarget, 0.1f, Ease::Linear, Counter()), nullptr);
    EXPECT_EQ(tool->tween, nullptr);
    // One error for each of the three refused calls: no start transform, no target transform and
    // no object to move.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "is null; no flight"), 3u);
    Frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tf()->position(), Vector3(4, 9, 0));
}

TEST_F(FlyToolTest, ADestroyedObjectStopsMovingAndNeverCallsBack) {
    struct Case {
        std::string name;
        bool destroyParent;  // else the flown object itself
        int framesBefore;    // frames flown before the destruction (the flight lasts 3)
        std::function<void(SceneObject*, Orvane::FlyCallback)> fly;
    };
    const std::vector<Case> cases = {
        {"FlyTool", false, 1,
         [](SceneObject* o, auto cb) { o->AddComponent<FlyTool>()->FlyPos(kStart, kTarget, 0.3f, cb); }},
        {"FlyTool, destroyed in the frame it lands", false, 2,
         [](SceneObject* o, auto cb) { o->AddComponent<FlyTool>()->FlyPos(kStart, kTarget, 0.3f, cb); }},
        {"FlyToolStatic, parent destroyed", true, 1,
         [](SceneObject* o, auto cb) {
             FlyToolStatic::FlyLocalPos(o->transform(), kStart, kTarget, 0.3f, Ease::Linear, cb);
         }},
        {"FlyToolStatic, destroyed in the frame it lands", false, 2,
         [](SceneObject* o, auto cb) { FlyToolStatic::FlyPos(o->transform(), kStart, kTarget, 0.3f, Ease::Linear, cb); }},
        {"BezierFly", false, 1,
         [](SceneObject* o, auto cb) {
             o->AddComponent<BezierFly>()->Fly(kStart, Vector3(0, 0, 0), kTarget, 4, 0.3f, Engine::PathType::Linear,
                                               [cb](Transform*) { cb(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = SceneObject::Create("Parent");
        SceneObject* object = SceneObject::Create("Flown", parent->transform());
        // This reference becomes null once the transform is freed, which lets the test check the
        // freeing without touching freed memory.
        const Engine::Ref<Transform> flown(object->transform());
        int called = 0;
        c.fly(object, [&] { ++called; });
        Frames(c.framesBefore);
        // Requested between frames: the object is still there in the next frame (in which
        // the flight would go on, or land) and freed at its end.
        Engine::Destroy(c.destroyParent ? parent : object);
        Frames(5);
        EXPECT_EQ(flown, nullptr) << "freed";
        EXPECT_EQ(called, 0);
    }
    // The log spans all five cases, so one error in any of them fails here.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << "no setter or callback touched a freed object";
    // Other flights go on.
    tool->FlyPos(kStart, kTarget, 0.2f, Counter());
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(FlyToolTest, BezierFlySamplesCountPointsOfTheCurveThenTheEnd) {
    const Vector3 start(0, 0, 0), mid(2, 4, 0), end(4, 0, 0);  // B(t) = (4t, 8t(1 - t), 0)
    // Count 4 samples t = 0, 0.25, 0.5 and 0.75, then adds the end. At t = 0.25 the point is (1, 8
    // * 0.25 * 0.75) = (1, 1.5). A count of zero or less leaves only the end.
    EXPECT_EQ(BezierFly::SamplePath(start, mid, end, 4),
              (std::vector<Vector3>{{0, 0, 0}, {1, 1.5f, 0}, {2, 2, 0}, {3, 1.5f, 0}, {4, 0, 0}}));
    EXPECT_EQ(BezierFly::SamplePath(start, mid, end, 0), std::vector<Vector3>{end});
    EXPECT_EQ(BezierFly::SamplePath(start, mid, end, -2), std::vector<Vector3>{end});

    auto* bezier = flyer->AddComponent<BezierFly>();
    std::vector<Transform*> landed;
    bezier->Fly(start, mid, end, 4, 0.5f, Engine::PathType::CatmullRom, [&](Transform* t) { landed.push_back(t); });
    ASSERT_NE(bezier->tween, nullptr);
    EXPECT_EQ(bezier->tween->waypoints().size(), 5u);
    EXPECT_EQ(bezier->tween->pathType(), Engine::PathType::CatmullRom);
    // The caller passes no resolution, so this value is the component's own choice.
    EXPECT_EQ(bezier->tween->resolution(), 10);
    Frames(2);
    // A new flight kills the first one: only the second calls back.
    bezier->Fly(end, mid, start, 2, 0.3f, Engine::PathType::Linear, [&](Transform* t) { landed.push_back(t); });
    // Five frames bring the total to 0.7 s, enough for the first 0.5 s flight to land too if it
    // had survived, so a single entry shows that it was killed.
    Frames(5);
    EXPECT_EQ(landed, std::vector<Transform*>{tf()});
    EXPECT_EQ(tf()->position(), start);

    // The null callback is accepted, and disabling must stop and clear a path flight just as it
    // does for the fly tool.
    bezier->Fly(start, mid, end, 4, 0.5f, Engine::PathType::Linear, nullptr);
    Frames(2);
    bezier->SetEnabled(false);
    EXPECT_EQ(bezier->tween, nullptr);
    const Vector3 stopped = tf()->position();
    Frames(5);
    EXPECT_EQ(tf()->position(), stopped);
}

// Checks the formulas by hand-worked points. At t = 0.5 the cubic is (a + 3b + 3c + d) / 8 = (1.5,
// 1, 0.125). At t = 2 the quadratic is a - 4b + 4c = (4, -8, 0), outside the curve's ends.
TEST(BezierMathTest, QuadraticAndCubicPoints) {
    const Vector3 a(0, 0, 0), b(1, 2, 0), c(2, 0, 0), d(3, 2, 1);
    struct Case {
        float t;
        Vector3 quadratic;  // (a, b, c)
        Vector3 cubic;      // (a, b, c, d)
    };
    const Case cases[] = {
        {0.5f, {1, 1, 0}, {1.5f, 1, 0.125f}},
        {0.0f, a, a},
        {1.0f, c, d},
        {2.0f, {4, -8, 0}, {6, 28, 8}},  // not clamped
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        EXPECT_EQ(BezierMath::Bezier_2(a, b, c, k.t), k.quadratic);
        EXPECT_EQ(BezierMath::Bezier_3(a, b, c, d, k.t), k.cubic);
        // Starts on a value no case expects, so a variant that left its output unwritten would
        // fail.
        Vector3 out(9, 9, 9);
        BezierMath::Bezier_2ref(out, a, b, c, k.t);
        EXPECT_EQ(out, k.quadratic);
        BezierMath::Bezier_3ref(out, a, b, c, d, k.t);
        EXPECT_EQ(out, k.cubic);
    }
}

}  // namespace
