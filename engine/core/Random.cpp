#include "engine/core/Random.h"

#include <algorithm>
#include <bit>

namespace Engine {

namespace detail {

float ScaleUnit(std::uint32_t k, float minInclusive, float maxInclusive) {
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    if (k >= kUnitSteps) return hi;
    if (k == 0) return lo;
    // k / 2^24 is exact in float; the weighted sum keeps both ends exact and the clamp
    // removes any rounding step past a bound. Separate statements keep compilers from
    // fusing the products, so every platform draws the same values.
    const float t = static_cast<float>(k) / static_cast<float>(kUnitSteps);
    const float fromLo = lo * (1.f - t);
    const float fromHi = hi * t;
    return std::clamp(fromLo + fromHi, lo, hi);
}

}  // namespace detail

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool IsZero(const Random::State& state) {
    return std::all_of(state.s.begin(), state.s.end(), [](std::uint32_t w) { return w == 0; });
}

}  // namespace

Random::Random(std::uint32_t seed) { InitState(seed); }

void Random::InitState(std::uint32_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_.s = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
                static_cast<std::uint32_t>(b >> 32)};
    if (IsZero(state_)) state_.s[0] = 1;  // practically unreachable, but zero would stick forever
}

void Random::SetState(const State& state) noexcept {
    if (!IsZero(state)) state_ = state;
}

std::uint32_t Random::NextUInt() {
    // xoshiro128** (Blackman and Vigna).
    auto& s = state_.s;
    const std::uint32_t result = std::rotl(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = std::rotl(s[3], 11);
    return result;
}

std::uint32_t Random::Below(std::uint32_t bound) {
    // Lemire's multiply-and-reject: exact uniformity with rarely more than one draw.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

std::uint32_t Random::UnitStep() { return Below(detail::kUnitSteps + 1); }

float Random::Range(float minInclusive, float maxInclusive) {
    return detail::ScaleUnit(UnitStep(), minInclusive, maxInclusive);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

float Random::value() { return detail::ScaleUnit(UnitStep(), 0.f, 1.f); }

RandomPoint2 Random::insideUnitCircle() {
    // Rejection from the enclosing square keeps the density uniform over the disc.
    for (;;) {
        const RandomPoint2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        const float xx = p.x * p.x;
        const float yy = p.y * p.y;
        if (xx + yy <= 1.f) return p;
    }
}

}  // namespace Engine
