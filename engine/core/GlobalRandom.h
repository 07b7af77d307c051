#pragma once
// The engine's uniform random ranges over the current runtime's generator (seeded by
// RuntimeOptions::randomSeed, re-seedable with InitState).
#include <cstdint>

namespace Engine {

class GlobalRandom {
public:
    /// Both ends included.
    static float Range(float minInclusive, float maxInclusive);
    /// Maximum excluded; min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    /// In [0, 1], both ends included.
    static float value();
    static void InitState(std::uint32_t seed);
};

}  // namespace Engine
