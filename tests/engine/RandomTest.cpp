/*
 * Checks a seeded random generator: equal seeds or a restored state must replay equal draws,
 * integer ranges leave out the upper bound, and float ranges stay within their bounds in either
 * order. The statistical checks use fixed seeds and draw counts, so their outcome does not vary
 * from run to run. The scaling function is called directly with chosen step numbers, because
 * random draws would hardly ever land on the exact ends.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace {

using Engine::Random;

// Takes the generator by reference and advances it, so a second call continues the sequence
// instead of repeating it.
std::vector<std::uint32_t> Draw(Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(RandomTest, SeedAndStateReplayTheSameSequence) {
    Random a(42), b(42), c(43);
    const auto seqA = Draw(a, 64);
    EXPECT_EQ(seqA, Draw(b, 64));
    EXPECT_NE(seqA, Draw(c, 64));

    a.InitState(42);
    EXPECT_EQ(seqA, Draw(a, 64));

    const Random::State saved = a.GetState();
    std::vector<int> ints;
    std::vector<float> floats;
    // Int and float draws alternate, so the replay matches only if each kind uses up the same
    // amount of the sequence both times.
    for (int i = 0; i < 32; ++i) {
        ints.push_back(a.Range(-10, 10));
        floats.push_back(a.Range(0.f, 370.f));
    }
    a.SetState(saved);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(ints[i], a.Range(-10, 10));
        EXPECT_EQ(floats[i], a.Range(0.f, 370.f));
    }
}

TEST(RandomTest, ZeroStateIsRefused) {
    Random r(7);
    const Random::State before = r.GetState();
    // A value-initialised state is ignored, and the state that came from seed 7 stays in force.
    r.SetState(Random::State{});
    EXPECT_EQ(before, r.GetState());
}

TEST(RandomTest, IntRangeCoversEveryValueAndNeverMax) {
    struct Case {
        int min, max;
    };
    for (const Case c : {Case{0, 4}, Case{-3, 3}, Case{23, 90}, Case{-1, 0}}) {
        Random r(1234);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        // Together with the bounds checked above, the right number of distinct values means that
        // each one was drawn. The widest case has 67 values, so 2000 draws give about 30 apiece.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, IntRangeEmptyOrExtremeBounds) {
    Random r(5);
    EXPECT_EQ(5, r.Range(5, 5));
    EXPECT_EQ(5, r.Range(5, 3));
    // An empty or reversed int range returns its first argument. Subtracting these bounds as ints
    // would overflow.
    EXPECT_EQ(INT_MAX, r.Range(INT_MAX, INT_MIN));
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The width here is 2^32 - 1, too large for an int; seeing both signs shows that the range
        // did not collapse.
        const int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(RandomTest, ScaleUnitHitsBothEndsExactlyAndStaysInside) {
    using Engine::detail::kUnitSteps;
    using Engine::detail::ScaleUnit;
    struct Case {
        float min, max;
    };
    for (const Case c : {Case{0.f, 1.f}, Case{0.f, 370.f}, Case{-2.5f, 7.25f}, Case{0.1f, 0.3f}, Case{-1e30f, 3e38f},
                         Case{5.f, -5.f}}) {
        // The last case has its bounds reversed, and step 0 must still give the lower end.
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        EXPECT_EQ(lo, ScaleUnit(0, c.min, c.max));
        EXPECT_EQ(hi, ScaleUnit(kUnitSteps, c.min, c.max));
        float previous = lo;
        for (std::uint32_t k : {1u, 2u, kUnitSteps / 3, kUnitSteps / 2, kUnitSteps - 2, kUnitSteps - 1}) {
            const float v = ScaleUnit(k, c.min, c.max);
            EXPECT_GE(v, previous) << "k=" << k;
            EXPECT_LE(v, hi) << "k=" << k;
            previous = v;
        }
    }
    EXPECT_EQ(0.5f, ScaleUnit(kUnitSteps / 2, 0.f, 1.f));
    EXPECT_EQ(3.f, ScaleUnit(kUnitSteps / 2, 2.f, 4.f));
}

TEST(RandomTest, FloatRangeStaysWithinBoundsEitherWayRound) {
    Random r(99);
    float lowest = 10.f, highest = -10.f;
    for (int i = 0; i < 5000; ++i) {
        const float v = r.Range(5.f, -5.f);
        ASSERT_GE(v, -5.f);
        ASSERT_LE(v, 5.f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float u = r.value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    // Both halves of the range are used.
    EXPECT_LT(lowest, -4.f);
    EXPECT_GT(highest, 4.f);
    EXPECT_EQ(2.f, r.Range(2.f, 2.f));
}

TEST(RandomTest, InsideUnitCircleFillsTheDisc) {
    Random r(2024);
    int quadrants[4] = {0, 0, 0, 0};
    int outerRing = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto p = r.insideUnitCircle();
        const float d2 = p.x * p.x + p.y * p.y;
        ASSERT_LE(d2, 1.f);
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
        // The squared distance is compared with 0.9 squared, which saves a square root.
        if (d2 > 0.81f) ++outerRing;
    }
    // An even spread puts about 500 of the 2000 points in each quadrant, so 350 leaves wide room
    // for chance.
    for (int q : quadrants) EXPECT_GT(q, 350);
    // The ring 0.9 < r <= 1 holds 19% of a uniform disc's area.
    EXPECT_GT(outerRing, 250);
}

}  // namespace
