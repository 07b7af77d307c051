#pragma once
// Scalar math for gameplay code and scripts: constants, clamping, interpolation,
// angle helpers and thin wrappers over <cmath>.
//
// Angles are in degrees unless a name says otherwise (Sin/Cos/... take radians).
// Round and RoundToInt round halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as the
// scripts this host runs were written against.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace Engine {

struct Mathf final {
    Mathf() = delete;

    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    /// The smallest positive float (a denormal).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // ---- Wrappers --------------------------------------------------------------------

    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    /// Natural logarithm.
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr int Abs(int value) { return value < 0 ? -value : value; }

    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    /// Smallest of the values; 0 for an empty list.
    static constexpr float Min(std::initializer_list<float> values)
    {
        return values.size() == 0 ? 0.0f : std::min(values);
    }
    static constexpr int Min(std::initializer_list<int> values)
    {
        return values.size() == 0 ? 0 : std::min(values);
    }
    /// Largest of the values; 0 for an empty list.
    static constexpr float Max(std::initializer_list<float> values)
    {
        return values.size() == 0 ? 0.0f : std::max(values);
    }
    static constexpr int Max(std::initializer_list<int> values)
    {
        return values.size() == 0 ? 0 : std::max(values);
    }

    /// 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    /// Nearest integer; halves go to the even neighbour.
    static float Round(float f)
    {
        float whole = std::floor(f);
        float fraction = f - whole;
        if (fraction > 0.5f || (fraction == 0.5f && std::fmod(whole, 2.0f) != 0.0f)) {
            whole += 1.0f;
        }
        return whole;
    }
    static int FloorToInt(float f) { return ToInt(std::floor(f)); }
    static int CeilToInt(float f) { return ToInt(std::ceil(f)); }
    static int RoundToInt(float f) { return ToInt(Round(f)); }

    // ---- Clamping and comparison -----------------------------------------------------

    static constexpr float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// True when a and b are equal within a relative tolerance of 1e-6 (and a few
    /// denormals absolute, so that values near zero compare sensibly).
    static constexpr bool Approximately(float a, float b)
    {
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    /// Smallest power of two >= value (0 for values <= 0).
    static constexpr int NextPowerOfTwo(int value)
    {
        if (value <= 0) {
            return 0;
        }
        unsigned v = static_cast<unsigned>(value) - 1u;
        v |= v >> 1u;
        v |= v >> 2u;
        v |= v >> 4u;
        v |= v >> 8u;
        v |= v >> 16u;
        return static_cast<int>(v + 1u);
    }

    // ---- Interpolation ---------------------------------------------------------------

    /// a..b at t, with t clamped to 0..1.
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value)
    {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    /// Hermite ease between from and to (t clamped to 0..1).
    static constexpr float SmoothStep(float from, float to, float t)
    {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    /// Moves current towards target by at most maxDelta, never past it. A negative
    /// maxDelta moves away.
    static constexpr float MoveTowards(float current, float target, float maxDelta)
    {
        if (Abs(target - current) <= maxDelta) {
            return target;
        }
        return current + Sign(target - current) * maxDelta;
    }

    /// Gradually moves current towards target, like a critically damped spring that reaches
    /// it in about smoothTime seconds. `currentVelocity` carries state between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
    {
        smoothTime = Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float x = omega * deltaTime;
        float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        float originalTarget = target;
        float maxChange = maxSpeed * smoothTime;
        change = Clamp(change, -maxChange, maxChange);
        target = current - change;
        float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * decay;
        float output = target + (change + temp) * decay;
        // Never overshoot the original target.
        if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
            output = originalTarget;
            currentVelocity = 0.0f;
        }
        return output;
    }

    // ---- Wrapping and angles ---------------------------------------------------------

    /// t wrapped into 0..length (Repeat(-1, 3) == 2).
    static float Repeat(float t, float length)
    {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    /// t bounced back and forth between 0 and length.
    static float PingPong(float t, float length)
    {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    /// Shortest signed difference from current to target, in -180..180 degrees.
    static float DeltaAngle(float current, float target)
    {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) {
            delta -= 360.0f;
        }
        return delta;
    }
    /// Lerp between angles in degrees along the shortest way round (t clamped to 0..1).
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    /// MoveTowards for angles in degrees, along the shortest way round.
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) {
            return target;
        }
        return MoveTowards(current, current + delta, maxDelta);
    }

private:
    /// Float to int for the *ToInt functions; NaN and values outside int's range give
    /// INT_MIN instead of undefined behaviour.
    static int ToInt(float whole)
    {
        if (!(whole >= -2147483648.0f && whole < 2147483648.0f)) {
            return INT_MIN;
        }
        return static_cast<int>(whole);
    }
};

}  // namespace Engine
