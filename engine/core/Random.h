#pragma once
// A seedable source of uniform random numbers with the engine's range conventions.
//
// Each Random is its own generator (xoshiro128**, seeded through SplitMix64), so the
// same seed always gives the same sequence on every platform and compiler; the state
// can be saved and restored to replay a stretch of draws. Not thread-safe: one
// generator per user or per thread.
//
// Range conventions:
//  - Range(float, float) includes both ends: it draws one of 2^24 + 1 evenly spaced
//    points from min to max, so max itself can come out. Bounds given the wrong way
//    round are swapped (the result lies between them either way).
//  - Range(int, int) includes min and excludes max. When max <= min the range is
//    empty and min is returned (Range(5, 5) == 5, Range(5, 3) == 5).
#include <array>
#include <cstdint>

namespace Engine {

/// A point in the plane (a two-component vector) drawn by Random.
struct RandomPoint2 {
    float x = 0.f;
    float y = 0.f;
};

namespace detail {
/// Number of steps of the float ranges: k in [0, kUnitSteps] maps onto [min, max].
inline constexpr std::uint32_t kUnitSteps = 1u << 24;

/// Maps k in [0, kUnitSteps] evenly onto [minInclusive, maxInclusive]: 0 gives exactly
/// min, kUnitSteps (or more) gives exactly max, and the result never leaves the bounds.
/// Bounds given the wrong way round are swapped.
float ScaleUnit(std::uint32_t k, float minInclusive, float maxInclusive);
}  // namespace detail

class Random {
public:
    /// The generator's whole state; copy it out and back in to replay draws.
    struct State {
        std::array<std::uint32_t, 4> s{};
        friend bool operator==(const State&, const State&) = default;
    };

    explicit Random(std::uint32_t seed);

    /// Restarts the sequence from `seed` (the same sequence a new Random(seed) gives).
    void InitState(std::uint32_t seed);

    State GetState() const noexcept { return state_; }
    /// An all-zero state cannot advance; it is refused (the generator is left as it was).
    void SetState(const State& state) noexcept;

    /// Uniform in [minInclusive, maxInclusive], both ends reachable; bounds may be swapped.
    float Range(float minInclusive, float maxInclusive);
    /// Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);

    /// Uniform in [0, 1], both ends included.
    float value();
    /// Uniform inside the circle of radius 1 around the origin (boundary included).
    RandomPoint2 insideUnitCircle();

    /// The next raw 32-bit output.
    std::uint32_t NextUInt();

private:
    /// Uniform in [0, bound) without modulo bias; bound must be > 0.
    std::uint32_t Below(std::uint32_t bound);
    /// Uniform in [0, kUnitSteps].
    std::uint32_t UnitStep();

    State state_;
};

}  // namespace Engine
