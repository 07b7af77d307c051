/*
 * Computes easing progress from normalised time. EvaluateEase settles the two end points itself
 * and hands only times strictly between 0 and 1 to Shape, which picks a closed form by kind. The
 * formulas can therefore be slightly off at the ends without a tween missing its start or end
 * value. Curve easing bypasses all this and asks the AnimationCurve directly.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

#include "engine/templates/AnimationCurve.h"

namespace Engine {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kTwoPi = std::numbers::pi * 2;

// Four parabolic arcs with the same steepness, each shifted to its own lowest point. As 7.5625 is
// 2.75 squared, the first arc reaches 1 at t = 1/2.75. The second bottoms out at 0.75 and is back
// at 1 at 2/2.75, because 7.5625 * (0.5/2.75)^2 = 0.25. The bases 0.9375 and 0.984375 close the
// later arcs in the same way, so the pieces join without a jump.
double OutBounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// Elastic shape: amplitude below 1 is raised to 1 (the phase then starts at a quarter period).
double ElasticPhase(double amplitude, double period, double& a) {
    a = amplitude;
    if (a < 1) {
        a = 1;
        return period / 4;
    }
    // Needs a >= 1, or asin would return NaN. This shift makes a * sin(s * 2pi / period) equal 1,
    // which is what lets the elastic curves meet 0 or 1 at their undamped end.
    return period / kTwoPi * std::asin(1 / a);
}

double InElastic(double t, double amplitude, double period) {
    const double p = period == 0 ? 0.3 : period;
    double a = 0;
    const double s = ElasticPhase(amplitude, p, a);
    t -= 1;
    return -(a * std::pow(2.0, 10 * t) * std::sin((t - s) * kTwoPi / p));
}

double OutElastic(double t, double amplitude, double period) {
    const double p = period == 0 ? 0.3 : period;
    double a = 0;
    const double s = ElasticPhase(amplitude, p, a);
    return a * std::pow(2.0, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
}

// Each half is an elastic curve at half height. At t = 0.5 both formulas give 0.5, so the halves
// meet.
double InOutElastic(double t, double amplitude, double period) {
    const double p = period == 0 ? 0.3 * 1.5 : period;
    double a = 0;
    const double s = ElasticPhase(amplitude, p, a);
    t = t * 2 - 1;
    if (t < 0) return -0.5 * (a * std::pow(2.0, 10 * t) * std::sin((t - s) * kTwoPi / p));
    return a * std::pow(2.0, -10 * t) * std::sin((t - s) * kTwoPi / p) * 0.5 + 1;
}

// `s` is the overshoot for the back kinds and the amplitude for the elastic kinds; `period`
// matters to the elastic kinds only. The others ignore both.
double Shape(Ease ease, double t, double s, double period) {
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear:
        case Ease::Flash: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5 * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
        case Ease::InFlash: return t * t;
        case Ease::OutQuad:
        case Ease::OutFlash: return -t * (t - 2);
        case Ease::InOutQuad:
        case Ease::InOutFlash:
            if (t < 0.5) return 2 * t * t;
            // The second half mirrors the first about (0.5, 0.5): t = 0.75 gives -0.5 * (0.5 *
            // -1.5 - 1) = 0.875, and t = 0.25 gives 0.125.
            return -0.5 * ((2 * t - 1) * (2 * t - 3) - 1);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const double u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5) return 4 * t * t * t;
            const double u = 2 * t - 2;
            return 0.5 * (u * u * u + 2);
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const double u = t - 1;
            return -(u * u * u * u - 1);
        }
        case Ease::InOutQuart: {
            if (t < 0.5) return 8 * t * t * t * t;
            const double u = 2 * t - 2;
            return -0.5 * (u * u * u * u - 2);
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const double u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5) return 16 * t * t * t * t * t;
            const double u = 2 * t - 2;
            return 0.5 * (u * u * u * u * u + 2);
        }
        // Gives 2^-10, about 0.001, at t = 0 rather than 0; the caller's end-point check hides
        // this.
        case Ease::InExpo: return std::pow(2.0, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2.0, -10 * t);
        case Ease::InOutExpo:
            if (t < 0.5) return 0.5 * std::pow(2.0, 10 * (2 * t - 1));
            return 0.5 * (2 - std::pow(2.0, -10 * (2 * t - 1)));
        case Ease::InCirc: return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc: {
            const double u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            const double u = 2 * t;
            if (u < 1) return -0.5 * (std::sqrt(1 - u * u) - 1);
            const double v = u - 2;
            return 0.5 * (std::sqrt(1 - v * v) + 1);
        }
        case Ease::InElastic: return InElastic(t, s, period);
        case Ease::OutElastic: return OutElastic(t, s, period);
        case Ease::InOutElastic: return InOutElastic(t, s, period);
        // Dips below 0 before rising: with s = 1.70158, t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would also shrink the overshoot. The factor
            // makes up for it: with the default s, both InBack and InOutBack dip to about -0.1.
            const double k = s * 1.525;
            const double u = 2 * t;
            if (u < 1) return 0.5 * (u * u * ((k + 1) * u - k));
            const double v = u - 2;
            return 0.5 * (v * v * ((k + 1) * v + k) + 2);
        }
        // The in form is the out form turned round in both time and value, so OutBounce is the
        // single source of the arcs.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5) return 0.5 * (1 - OutBounce(1 - 2 * t));
            return 0.5 * OutBounce(2 * t - 1) + 0.5;
    }
    return t;  // a code outside the enumeration reads as linear
}

}  // namespace

// The first test is written as a negation so that a NaN time also returns 0 instead of reaching
// the formulas.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The end points are exact for every kind (the closed forms are only close at 1).
    if (!(t > 0)) return 0.0f;
    if (t >= 1) return 1.0f;
    return static_cast<float>(Shape(ease, t, overshootOrAmplitude, period));
}

float EvaluateEase(const AnimationCurve& curve, float t) { return curve.Evaluate(t); }

// Relies on the codes being contiguous from 0 with InOutFlash last; a kind added after it must
// replace it here.
bool IsValidEase(int code) noexcept { return code >= 0 && code <= static_cast<int>(Ease::InOutFlash); }

}  // namespace Engine
