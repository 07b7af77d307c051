// Easing functions: exact end points for every kind, known mid values, and the
// symmetries of the in/out/in-out families.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/templates/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace {

using Engine::Ease;
using Engine::EvaluateEase;

// Checks EvaluateEase from several sides: exact end points for every code, single values against
// closed formulas, and mirror rules that tie the in, out and in-out kinds together. Several tests
// turn integers into Ease values, so they rely on codes that run without gaps from 0 up to this
// last one and on the order of kinds within a family. The curve overload is held to other rules,
// since a curve may end at any value.
constexpr int kLastEase = static_cast<int>(Ease::InOutFlash);

TEST(TweenEaseTest, EveryKindStartsAtZeroAndEndsAtOneExactly) {
    for (int code = 0; code <= kLastEase; ++code) {
        const Ease ease = static_cast<Ease>(code);
        SCOPED_TRACE("ease code " + std::to_string(code));
        // Compared without tolerance, because a tween has to land on its end value and not merely
        // near it.
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f);
        // Outside 0..1 the time is clamped.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.0f);
        // And the closed forms themselves approach the end points (no jump at the ends).
        EXPECT_NEAR(EvaluateEase(ease, 1e-6f), 0.0f, 0.01f);
        // The tolerance is wide because some formulas miss the end points slightly: in-expo,
        // 2^(10(t - 1)), is about 0.001 near 0, and in-circ is still about 0.0014 short of 1 here.
        EXPECT_NEAR(EvaluateEase(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

// The expected value is a double, so the formulas in the table are worked out more finely than the
// 1e-6 tolerance.
struct MidCase {
    Ease ease;
    float t;
    double expected;
};

TEST(TweenEaseTest, MidValuesMatchTheStandardFormulas) {
    // Used in the back formula t^2 x ((s + 1)t - s). At 0.5 it gives 0.25 x (1.35079 - 1.70158),
    // about -0.088, so the in-back ease first dips below 0.
    const double s = 1.70158;
    const double pi = std::numbers::pi;
    // In-out rows at 0.25 are half the in ease at 0.5: for quad 0.5 x 0.25 = 0.125. In-bounce is 1
    // minus out-bounce at the mirrored time: 1 - 0.765625 = 0.234375.
    const std::vector<MidCase> cases = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.25f, 0.5 * (1 - std::cos(pi / 4))},
        {Ease::InQuad, 0.5f, 0.25},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::InOutQuad, 0.25f, 0.125},
        {Ease::InOutQuad, 0.75f, 0.875},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::OutCubic, 0.5f, 0.875},
        {Ease::InOutCubic, 0.25f, 0.0625},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::OutQuart, 0.5f, 0.9375},
        {Ease::InOutQuart, 0.25f, 0.03125},
        {Ease::InQuint, 0.5f, 0.03125},
        {Ease::OutQuint, 0.5f, 0.96875},
        {Ease::InOutQuint, 0.25f, 0.015625},
        {Ease::InExpo, 0.5f, 0.03125},
        {Ease::OutExpo, 0.5f, 0.96875},
        {Ease::InOutExpo, 0.25f, 0.015625},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
        {Ease::InOutCirc, 0.25f, 0.5 * (1 - std::sqrt(0.75))},
        {Ease::InBack, 0.5f, 0.25 * ((s + 1) * 0.5 - s)},
        {Ease::OutBack, 0.5f, 1 - 0.25 * ((s + 1) * 0.5 - s)},
        {Ease::OutBounce, 0.5f, 0.765625},
        {Ease::InBounce, 0.5f, 0.234375},
        {Ease::OutBounce, 0.2f, 7.5625 * 0.04},
        {Ease::InOutBounce, 0.25f, 0.5 * (1 - 0.765625)},
        {Ease::OutFlash, 0.5f, 0.75},
    };
    for (const MidCase& c : cases) {
        SCOPED_TRACE("ease code " + std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-6);
    }
}

TEST(TweenEaseTest, ElasticUsesAmplitudeAndPeriod) {
    // Amplitude 1, period 0.3: 2^-5 x sin((0.5 - 0.075) x 2pi / 0.3) + 1 = 1 + 1/64.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.5f, 1.0f, 0.3f), 1.015625, 1e-5);
    // The mirror of the out value: 1 - 1.015625 = -0.015625.
    EXPECT_NEAR(EvaluateEase(Ease::InElastic, 0.5f, 1.0f, 0.3f), -0.015625, 1e-5);
    // Period 0 means the default 0.3.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.5f, 1.0f, 0.0f), 1.015625, 1e-5);
    // Overshoot: an out-elastic passes above 1 early on.
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(TweenEaseTest, OutIsTheMirrorOfInAndInOutIsPointSymmetric) {
    // Holds only the first kind of each family, since the loop derives the other two. The elastic
    // and flash families are not part of this check.
    const std::vector<Ease> ins = {Ease::InSine, Ease::InQuad,  Ease::InCubic, Ease::InQuart,
                                   Ease::InQuint, Ease::InExpo, Ease::InCirc,  Ease::InBack, Ease::InBounce};
    for (Ease in : ins) {
        // Relies on each family being numbered in, out, in-out in a row; reordering the enum would
        // pair unrelated functions here.
        const Ease out = static_cast<Ease>(static_cast<int>(in) + 1);
        const Ease inOut = static_cast<Ease>(static_cast<int>(in) + 2);
        SCOPED_TRACE("in code " + std::to_string(static_cast<int>(in)));
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // For quad at t = 0.1 the out value is 0.19, which equals 1 - 0.9^2.
            EXPECT_NEAR(EvaluateEase(out, t), 1 - EvaluateEase(in, 1 - t), 1e-5);
            // Turning an in-out ease half a turn about (0.5, 0.5) leaves it unchanged, so values
            // at t and 1 - t add up to 1.
            EXPECT_NEAR(EvaluateEase(inOut, t) + EvaluateEase(inOut, 1 - t), 1.0, 1e-5);
        }
        EXPECT_NEAR(EvaluateEase(inOut, 0.5f), 0.5, 1e-5);
    }
}

TEST(TweenEaseTest, CurveEasingIsTheCurveItself) {
    // Flat tangents make a smoothstep from 0 to 2, so half time gives 2 x 0.5 = 1.
    const Engine::AnimationCurve curve({Engine::Keyframe(0, 0, 0, 0), Engine::Keyframe(1, 2, 0, 0)});
    EXPECT_FLOAT_EQ(EvaluateEase(curve, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(EvaluateEase(curve, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(EvaluateEase(curve, 1.0f), 2.0f);  // curves may end anywhere
}

TEST(TweenEaseTest, ValidCodes) {
    EXPECT_TRUE(Engine::IsValidEase(0));
    EXPECT_TRUE(Engine::IsValidEase(31));
    EXPECT_TRUE(Engine::IsValidEase(35));
    // The first code past the end; together with -1 below it pins both limits of the valid range 0
    // to 35.
    EXPECT_FALSE(Engine::IsValidEase(36));
    EXPECT_FALSE(Engine::IsValidEase(-1));
    // Pins the numbers themselves, so inserting or moving a kind before these two shows up here.
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
    EXPECT_EQ(static_cast<int>(Ease::Flash), 32);
}

}  // namespace
