/*
 * Builds shuffled decision lists with a fixed number of right turns. GetLineData settles how many
 * lefts and rights are needed, shuffles them, and either puts a balanced group of four in front or
 * breaks up such a group. All later steps only swap entries, so the counts fixed at the start hold
 * to the end.
 */
#include "minigames/PlinkoLineDataCreator.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Random.h"

namespace Orvane {

namespace {

/// Entries 0 .. 3 hold two of each kind: the path passes the bonus peg.
bool PassesBonusPeg(const PlinkoLineDataCreator::Decisions& list) {
    if (list.size() < 4) return false;
    int lefts = 0;
    for (std::size_t i = 0; i < 4; ++i) lefts += list[i] ? 1 : 0;
    return lefts == 2;
}

Engine::Random FreshGenerator() { return Engine::Random(PlinkoLineDataCreator::seedSource()); }

/// Uniform in 0 .. upper.
int Pick(Engine::Random& random, int upper) { return random.Range(0, upper + 1); }

}  // namespace

// Must hold a callable function: calling an empty std::function throws.
PlinkoLineDataCreator::SeedSource PlinkoLineDataCreator::seedSource = &PlinkoLineDataCreator::TimeSeed;

// The multiplier is odd, so different counts give different products modulo 2^32 and seeds from
// one clock tick differ until the count wraps. Relaxed order is enough, since the count guards no
// other data.
std::uint32_t PlinkoLineDataCreator::TimeSeed() {
    static std::atomic<std::uint32_t> count{0};
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const std::uint32_t n = count.fetch_add(1, std::memory_order_relaxed);
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32)) ^ (n * 0x9E3779B9u);
}

PlinkoLineDataCreator::Decisions PlinkoLineDataCreator::GetLineData(int lineCount, int pos, bool hit) {
    // Also refuses a negative lineCount, as no pos can then be in range.
    if (pos < 0 || pos > lineCount)
        throw Engine::ArgumentError("PlinkoLineDataCreator.GetLineData: pos " + std::to_string(pos) +
                                    " is outside 0 .. " + std::to_string(lineCount));
    if (hit && (pos < 2 || lineCount - pos < 2))
        throw Engine::ArgumentError("PlinkoLineDataCreator.GetLineData: no path through the bonus peg ends at pos " +
                                    std::to_string(pos) + " of " + std::to_string(lineCount) + " lines");
    // With 8 lines, pos 3 and hit, the head uses two rights and two lefts, leaving 1 right and 3
    // lefts for the tail. The checks above keep both tail counts from going negative before they
    // become vector sizes.
    const int headLength = hit ? 4 : 0;
    const int tailRights = hit ? pos - 2 : pos;
    const int tailLefts = lineCount - headLength - tailRights;
    Decisions result;
    result.reserve(static_cast<std::size_t>(lineCount));
    if (hit) {
        result = {true, false, true, false};
        Shuffle(result);
    }
    Decisions tail(static_cast<std::size_t>(tailLefts), true);
    tail.resize(static_cast<std::size_t>(tailLefts + tailRights), false);
    Shuffle(tail);
    if (!hit && tail.size() > 4 && PassesBonusPeg(tail)) SwapIndexLogic(tail);
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

PlinkoLineDataCreator::Decisions& PlinkoLineDataCreator::SwapIndexLogic(Decisions& list) {
    Engine::Random random = FreshGenerator();
    const int k = Pick(random, 3);
    const int n = static_cast<int>(list.size());
    // Tries the random entry first, then all four. With two of each kind in front and at least one
    // later entry, some front entry differs from it, so an exchange is found and the front becomes
    // three to one.
    for (const int c : {k, 0, 1, 2, 3}) {
        if (c >= n) continue;
        for (int j = 4; j < n; ++j) {
            if (list[static_cast<std::size_t>(j)] != list[static_cast<std::size_t>(c)]) return SwapIndex(list, c, j);
        }
    }
    return list;
}

PlinkoLineDataCreator::Decisions& PlinkoLineDataCreator::Shuffle(Decisions& list) {
    Engine::Random random = FreshGenerator();
    // The pick includes i itself, so an entry may stay in place; lists of zero or one entry skip
    // the loop.
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) SwapIndex(list, i, Pick(random, i));
    return list;
}

PlinkoLineDataCreator::Decisions& PlinkoLineDataCreator::SwapIndex(Decisions& list, int index1, int index2) {
    const int n = static_cast<int>(list.size());
    if (index1 < 0 || index1 >= n || index2 < 0 || index2 >= n)
        throw Engine::ArgumentError("PlinkoLineDataCreator.SwapIndex: index " + std::to_string(index1) + " or " +
                                    std::to_string(index2) + " is outside a list of " + std::to_string(n));
    // Declared bool on purpose: with auto this would be a vector<bool> proxy that follows the bit
    // when it is overwritten.
    const bool first = list[static_cast<std::size_t>(index1)];
    list[static_cast<std::size_t>(index1)] = list[static_cast<std::size_t>(index2)];
    list[static_cast<std::size_t>(index2)] = first;
    return list;
}

}  // namespace Orvane
