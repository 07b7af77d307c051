#pragma once
// Plinko paths: a list of left/right decisions, one per peg line (true = left), that ends in
// a given slot and does or does not pass the bonus peg (line 5, position 3).
//
// GetLineData(lineCount, pos, hit) has `lineCount` entries, `pos` of them false (right
// turns), so the ball lands in slot `pos`. With `hit` the first four turns are two left and
// two right in shuffled order (they take the ball from the top peg to the bonus peg) and the
// rest is shuffled; without it the whole list is shuffled and, when its first four turns are
// two and two, SwapIndexLogic exchanges one of them with a later entry of the other kind.
//
// Every shuffle and pick uses a fresh generator seeded from `seedSource` (by default the
// clock mixed with a running count, so that two generators made in the same clock tick still
// differ); tests replace it to fix the outcome.
//
// Refused with ArgumentError: pos outside 0 .. lineCount, and with `hit` a pos below 2 or
// above lineCount - 2 (no path through the bonus peg ends there). Without `hit` a list of
// fewer than five entries is left as shuffled: such a board has no bonus peg to avoid.
#include <cstdint>
#include <functional>
#include <vector>

namespace Orvane {

class PlinkoLineDataCreator {
public:
    using Decisions = std::vector<bool>;
    using SeedSource = std::function<std::uint32_t()>;

    /// Where every fresh generator takes its seed (replaceable, e.g. by tests).
    static SeedSource seedSource;
    /// The default source: the system clock mixed with a running count.
    static std::uint32_t TimeSeed();

    static Decisions GetLineData(int lineCount, int pos, bool hit);
    /// Moves a path off the bonus peg; the number of right turns stays the same.
    static Decisions& SwapIndexLogic(Decisions& list);
    /// Fisher-Yates with a fresh generator.
    static Decisions& Shuffle(Decisions& list);
    static Decisions& SwapIndex(Decisions& list, int index1, int index2);
};

}  // namespace Orvane
