// Keyframe curve evaluation as easings use it: before, at, between and after the keys,
// tangents scaled by the segment's duration, and step (infinite) tangents.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/templates/AnimationCurve.h"

namespace {

using Engine::AnimationCurve;
using Engine::Keyframe;

struct CurvePoint {
    float time;
    float expected;
};

void ExpectTable(const AnimationCurve& curve, const std::vector<CurvePoint>& table) {
    for (const CurvePoint& p : table) {
        SCOPED_TRACE("time " + std::to_string(p.time));
        EXPECT_NEAR(curve.Evaluate(p.time), p.expected, 1e-5);
    }
}

TEST(TweenCurveTest, HermiteSegmentsClampedOutsideTheKeys) {
    // Flat tangents: each segment is a smoothstep between its keys' values.
    const AnimationCurve curve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(3, -1)});
    ExpectTable(curve, {
                           {-5.0f, 0.0f},       // before the first key
                           {0.0f, 0.0f},        // at a key
                           {0.25f, 0.15625f},   // 3s^2 - 2s^3 at s = 0.25
                           {0.5f, 0.5f},
                           {1.0f, 1.0f},        // at the middle key
                           {2.0f, 0.0f},        // middle of the second, two-second segment
                           {2.5f, -0.6875f},    // 1 - 2 x smoothstep(0.75)
                           {3.0f, -1.0f},
                           {9.0f, -1.0f},       // after the last key
                       });
}

TEST(TweenCurveTest, TangentsAreSlopesPerUnitOfTime) {
    // Slope 1 at both ends of a two-second segment from 0 to 2: exactly the line y = t.
    // (Unscaled tangents would bend it.)
    const AnimationCurve line({Keyframe(0, 0, 0, 1), Keyframe(2, 2, 1, 0)});
    ExpectTable(line, {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.5f}});
    // The left key's out-tangent and the right key's in-tangent shape the segment; the
    // other tangents play no part in it.
    const AnimationCurve a({Keyframe(0, 0, 99, 0), Keyframe(1, 1, 0, -99)});
    const AnimationCurve b({Keyframe(0, 0, -5, 0), Keyframe(1, 1, 0, 7)});
    EXPECT_FLOAT_EQ(a.Evaluate(0.3f), b.Evaluate(0.3f));
    // Linear() is a straight line inside and clamped outside.
    const AnimationCurve lin = AnimationCurve::Linear(1, 10, 3, 20);
    ExpectTable(lin, {{0.0f, 10.0f}, {2.0f, 15.0f}, {2.5f, 17.5f}, {4.0f, 20.0f}});
}

TEST(TweenCurveTest, StepTangentsHoldTheLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve steps({Keyframe(0, 1, 0, inf), Keyframe(1, 3, 0, 0), Keyframe(2, 5, inf, 0)});
    ExpectTable(steps, {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.999f, 1.0f}, {1.0f, 3.0f}, {1.5f, 3.0f}, {2.0f, 5.0f}});
}

TEST(TweenCurveTest, EmptyAndSingleKeyCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    const AnimationCurve one({Keyframe(0.5f, 4)});
    EXPECT_EQ(one.Evaluate(0.0f), 4.0f);
    EXPECT_EQ(one.Evaluate(1.0f), 4.0f);
}

}  // namespace
