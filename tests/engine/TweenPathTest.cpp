// Path tweens: the path geometry of the three interpolations (start, middle, end and
// constant speed), and DOPath/DOLocalPath moving transforms from their current position.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/ShortcutExtensions.h"
#include "engine/tween/TweenPath.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace Engine;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(TweenPathGeometryTest, LinearWalksTheSegmentsAtConstantSpeed) {
    const TweenPath path(PathType::Linear, {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}});
    EXPECT_FLOAT_EQ(path.length(), 4.0f);
    ExpectNear(path.Evaluate(0), {0, 0, 0});
    ExpectNear(path.Evaluate(0.125f), {0.5f, 0, 0});
    ExpectNear(path.Evaluate(0.25f), {1, 0, 0});
    ExpectNear(path.Evaluate(0.5f), {1, 1, 0});
    ExpectNear(path.Evaluate(1), {1, 3, 0});
    ExpectNear(path.Evaluate(1.5f), {1, 3, 0});  // clamped
}

TEST(TweenPathGeometryTest, CatmullRomPassesThroughEveryPointAndCurves) {
    // Collinear, evenly spaced points: the spline is the straight line itself.
    const TweenPath line(PathType::CatmullRom, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ExpectNear(line.Evaluate(0.25f), {0.5f, 0, 0});
    ExpectNear(line.Evaluate(0.5f), {1, 0, 0});

    // A symmetric arch: the middle of its length is the top waypoint.
    const TweenPath arch(PathType::CatmullRom, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    ExpectNear(arch.Evaluate(0), {0, 0, 0});
    ExpectNear(arch.Evaluate(0.5f), {1, 1, 0});
    ExpectNear(arch.Evaluate(1), {2, 0, 0});
    // The first segment's parametric middle lies above the chord from (0,0) to (1,1).
    ExpectNear(arch.SegmentPoint(0, 0.5f), {0.5f, 0.625f, 0});
    const Vector3 quarter = arch.Evaluate(0.25f);
    EXPECT_GT(quarter.y, quarter.x);
    EXPECT_GT(arch.length(), 2 * 1.41421f);  // longer than the straight chords
}

TEST(TweenPathGeometryTest, CubicBezierTakesWaypointThenTwoControls) {
    // From (0,0,0) to the waypoint (3,0,0) with controls (0,3,0) and (3,3,0): a symmetric hump.
    const TweenPath hump(PathType::CubicBezier, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}});
    EXPECT_EQ(hump.segmentCount(), 1);
    ExpectNear(hump.Evaluate(0), {0, 0, 0});
    ExpectNear(hump.Evaluate(0.5f), {1.5f, 2.25f, 0});  // 3/8 c1 + 3/8 c2 + 1/8 end
    ExpectNear(hump.Evaluate(1), {3, 0, 0});

    // Two groups chain: the second starts at the first group's waypoint.
    const TweenPath two(PathType::CubicBezier,
                        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(two.segmentCount(), 2);
    ExpectNear(two.Evaluate(0.5f), {1, 0, 0});
    ExpectNear(two.Evaluate(1), {2, 0, 0});
}

TEST(TweenPathGeometryTest, BezierPointsThatAreNotGroupsOfThreeEndOnTheLastPoint) {
    ScopedLogCapture cap;
    // The sampled quadratic curve a fly tool passes: 4 samples plus the end point.
    const TweenPath path(PathType::CubicBezier, {{0, 0, 0}, {1, 1, 0}, {2, 1.5f, 0}, {3, 1, 0}, {4, 0, 0}});
    EXPECT_EQ(cap.Count(LogLevel::Warning, "groups of three"), 1u);
    ExpectNear(path.Evaluate(0), {0, 0, 0});
    ExpectNear(path.Evaluate(1), {4, 0, 0});
}

TEST(TweenPathGeometryTest, ClosedPathsReturnToTheStart) {
    const TweenPath square(PathType::Linear, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 10, true);
    EXPECT_NEAR(square.length(), 4.0f, 1e-5);
    ExpectNear(square.Evaluate(0.875f), {0, 0.5f, 0});
    ExpectNear(square.Evaluate(1), {0, 0, 0});
}

class TweenPathTest : public EngineTest::RuntimeTest {};

TEST_F(TweenPathTest, DOPathStartsFromThePositionAtTheStart) {
    SceneObject* object = SceneObject::Create("Flyer");
    Transform* t = object->transform();
    auto tween = ShortcutExtensions::DOPath(*t, {{6, 0, 0}, {6, 2, 0}}, 1.0f);
    int done = 0;
    tween->SetEase(Ease::Linear)->OnComplete([&] { ++done; });
    t->SetPosition(Vector3(2, 0, 0));  // before the first frame: the path starts here
    runtime.StepFrames(2, 0.25f);
    ExpectNear(t->position(), {5, 0, 0});  // half of the 6 units
    runtime.StepFrames(2, 0.25f);
    ExpectNear(t->position(), {6, 2, 0});
    EXPECT_EQ(done, 1);
    ASSERT_NE(tween->path(), nullptr);
    ExpectNear(tween->path()->first(), {2, 0, 0});
}

TEST_F(TweenPathTest, DOLocalPathUsesLocalPositions) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPosition(Vector3(100, 0, 0));
    SceneObject* child = SceneObject::Create("Child", parent->transform());
    Transform* t = child->transform();
    t->SetLocalPosition(Vector3(0, 0, 0));
    auto tween = ShortcutExtensions::DOLocalPath(*t, {{0, 4, 0}}, 1.0f, PathType::CatmullRom);
    tween->SetEase(Ease::Linear);
    runtime.StepFrames(2, 0.25f);
    ExpectNear(t->localPosition(), {0, 2, 0});
    ExpectNear(t->position(), {100, 2, 0});
    runtime.StepFrames(2, 0.25f);
    ExpectNear(t->localPosition(), {0, 4, 0});
}

TEST_F(TweenPathTest, EveryPathTypeEndsExactlyOnTheLastPoint) {
    ScopedLogCapture cap;  // the Bezier case warns about the incomplete group
    for (PathType type : {PathType::Linear, PathType::CatmullRom, PathType::CubicBezier}) {
        SceneObject* object = SceneObject::Create("Flyer");
        Transform* t = object->transform();
        // A quadratic curve sampled at 0, 1/3, 2/3 plus its end, as a Bezier fly passes it.
        const std::vector<Vector3> points = {{0, 0, 0}, {1, 0.9f, 0}, {2, 0.9f, 0}, {3, 0, 0}};
        auto tween = ShortcutExtensions::DOPath(*t, points, 0.5f, type);
        tween->SetEase(Ease::InOutCirc);
        runtime.StepFrames(3, 0.25f);
        ExpectNear(t->position(), {3, 0, 0});
        EXPECT_FALSE(tween->IsActive());
    }
}

TEST_F(TweenPathTest, ClosedPathOptionAndKill) {
    SceneObject* object = SceneObject::Create("Looper");
    Transform* t = object->transform();
    auto tween = ShortcutExtensions::DOPath(*t, {{2, 0, 0}}, 1.0f);
    tween->SetOptions(true)->SetEase(Ease::Linear);
    runtime.StepFrames(2, 0.25f);
    ExpectNear(t->position(), {2, 0, 0});  // out and back: the middle is the far point
    runtime.Step(0.25f);
    tween->Kill();
    runtime.Step(0.25f);
    ExpectNear(t->position(), {1, 0, 0});
}

}  // namespace
