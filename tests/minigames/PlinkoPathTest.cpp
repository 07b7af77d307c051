// Plinko paths: the decision lists over many seeds, the move off the bonus peg, refused
// outcomes and the seed source.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Errors.h"
#include "minigames/PlinkoLineDataCreator.h"

namespace {

using Orvane::PlinkoLineDataCreator;
using Decisions = PlinkoLineDataCreator::Decisions;

// Checks the decision lists as plain data, without a board or a runtime. A list holds one entry
// per line, true for left and false for right, so the number of rights is the slot. Seed replaces
// the static seed source with a fixed value, which makes each list repeatable, and Rights counts
// over part of a list. The destructor restores the clock seed, since the source is shared by the
// whole process.
class PlinkoPathTest : public ::testing::Test {
protected:
    ~PlinkoPathTest() override { PlinkoLineDataCreator::seedSource = &PlinkoLineDataCreator::TimeSeed; }
    static void Seed(std::uint32_t seed) {
        PlinkoLineDataCreator::seedSource = [seed] { return seed; };
    }
    static int Rights(const Decisions& d, std::size_t from, std::size_t to) {
        int n = 0;
        // The range excludes its end and is cut off at the list's size, so a short list is not
        // read past its end.
        for (std::size_t i = from; i < to && i < d.size(); ++i) n += d[i] ? 0 : 1;
        return n;
    }
};

TEST_F(PlinkoPathTest, EveryListEndsInItsSlotAndPassesTheBonusPegExactlyWhenAsked) {
    struct Case {
        int lines, pos;
        bool hit;
    };
    for (const Case c : {Case{8, 0, false}, Case{8, 8, false}, Case{8, 4, true}, Case{8, 4, false}, Case{8, 2, true},
                         Case{8, 6, true}, Case{12, 7, false}, Case{16, 3, true}, Case{5, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, pos " << c.pos << (c.hit ? ", hit" : ""));
        std::set<Decisions> seen;
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            Seed(seed);
            const Decisions d = PlinkoLineDataCreator::GetLineData(c.lines, c.pos, c.hit);
            ASSERT_EQ(d.size(), static_cast<std::size_t>(c.lines));
            ASSERT_EQ(Rights(d, 0, d.size()), c.pos) << "seed " << seed;
            ASSERT_EQ(Rights(d, 0, 4) == 2, c.hit) << "seed " << seed;
            seen.insert(d);
        }
        if (c.pos == 0 || c.pos == c.lines) {
            EXPECT_EQ(seen, std::set<Decisions>{Decisions(8, c.pos == 0)}) << "all to one side, never altered";
        } else {
            // The tightest case is 5 lines with position 2: of its 10 possible lists 6 have both
            // rights among the first four, so just 4 miss the bonus peg and all of them must turn
            // up.
            EXPECT_GT(seen.size(), 3u) << "the shuffle varies with the seed";
        }
    }
}

TEST_F(PlinkoPathTest, TheSameSeedGivesTheSamePathAndTheClockSeedsDiffer) {
    Seed(77);
    const Decisions first = PlinkoLineDataCreator::GetLineData(16, 8, false);
    EXPECT_EQ(PlinkoLineDataCreator::GetLineData(16, 8, false), first);
    EXPECT_NE(PlinkoLineDataCreator::TimeSeed(), PlinkoLineDataCreator::TimeSeed())
        << "two generators made in one clock tick still differ";
}

TEST_F(PlinkoPathTest, SwapIndexLogicLeavesThreeOfAKindUpFrontAndKeepsTheSlot) {
    // The first four entries hold two rights and the list holds three. Trading one of the four for
    // a later entry of the other kind leaves one or three rights up front and alters exactly two
    // places.
    const Decisions start{true, false, false, true, true, false, true, true};
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        Seed(seed);
        Decisions d = start;
        PlinkoLineDataCreator::SwapIndexLogic(d);
        EXPECT_NE(Rights(d, 0, 4), 2) << "seed " << seed;
        EXPECT_EQ(Rights(d, 0, 8), 3);
        int changed = 0;
        for (std::size_t i = 0; i < 8; ++i) changed += d[i] != start[i] ? 1 : 0;
        EXPECT_EQ(changed, 2) << "one exchange";
    }
    Decisions four{true, false, true, false};
    EXPECT_EQ(PlinkoLineDataCreator::SwapIndexLogic(four), (Decisions{true, false, true, false})) << "no later entry";
}

TEST_F(PlinkoPathTest, OutcomesNoPathCanReachAreRefused) {
    struct Case {
        int lines, pos;
        bool hit;
    };
    // A hit needs two rights and two lefts among the first four decisions. Position 1 has too few
    // rights, position 7 of 8 has a single left, and three lines end before the bonus peg.
    // Positions 9 and -1 lie outside 0 to 8.
    for (const Case c : {Case{8, 1, true}, Case{8, 7, true}, Case{8, 9, false}, Case{8, -1, false}, Case{3, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, pos " << c.pos);
        EXPECT_THROW(PlinkoLineDataCreator::GetLineData(c.lines, c.pos, c.hit), Engine::ArgumentError);
    }
    Decisions three{true, false, true};
    // Index 3 is one past the last of three entries.
    EXPECT_THROW(PlinkoLineDataCreator::SwapIndex(three, 0, 3), Engine::ArgumentError);
    EXPECT_EQ(PlinkoLineDataCreator::GetLineData(3, 1, false).size(), 3u) << "a short board has no bonus peg";
}

}  // namespace
