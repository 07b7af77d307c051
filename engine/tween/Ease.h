#pragma once
// Easing kinds and their functions: normalised time 0..1 -> progress.
//
// The standard in/out/in-out forms of sine, quad, cubic, quart, quint, expo, circ,
// elastic, back and bounce. Every kind maps 0 to exactly 0 and 1 to exactly 1; back and
// elastic overshoot between. `overshootOrAmplitude` is the back kinds' overshoot and
// the elastic kinds' amplitude; `period` is the elastic period (0: the kind's default,
// 0.3, or 0.45 for in-out). Scenes store the numeric codes, so the values are fixed.
#include <cstdint>

namespace Engine {

class AnimationCurve;

enum class Ease : std::int32_t {
    Unset = 0,  // the library's default ease (DOTween::defaultEaseType)
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    // The flash kinds follow their in/out shape without the flashing (Linear, InQuad,
    // OutQuad, InOutQuad).
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
};

inline constexpr float kDefaultOvershoot = 1.70158f;

/// Progress of `ease` at normalised time `t` (clamped to 0..1). Unset reads as Linear
/// here; tweens resolve Unset to the default ease before they get this far.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f);

/// Curve easing: the curve's value at normalised time `t` (not clamped: a curve may
/// overshoot).
float EvaluateEase(const AnimationCurve& curve, float t);

/// True for the codes of the enumeration (0..35).
bool IsValidEase(int code) noexcept;

}  // namespace Engine
