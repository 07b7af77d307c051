/*
 * Plays the rounds of four games from a caller's Rng and prices them from fixed tables. Each round
 * function draws its numbers, looks up a multiplier in hundredths and turns it into coins through
 * Pay. No state is kept here besides the constant tables, so a round depends only on the Rng's
 * state and the arguments. The number and order of draws are part of the result: changing them
 * changes what a seed gives from then on. Drop and Draw index tables by their arguments without
 * checking them, so callers validate first with PlinkoMultipliers and KenoTicketProblem.
 */
#include "tools/demo-server/Games.h"

#include <algorithm>
#include <numeric>

namespace DemoServer {

const std::array<std::array<int, kReels>, 10> kWinLines{{
    {1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0},
    {2, 2, 2, 2, 2},
    {0, 1, 2, 1, 0},
    {2, 1, 0, 1, 2},
    {0, 0, 1, 2, 2},
    {2, 2, 1, 0, 0},
    {1, 0, 0, 0, 1},
    {1, 2, 2, 2, 1},
    {0, 1, 0, 1, 0},
}};

// Indexed by symbol, then by count - 3: four of symbol 2 pay 50, half the bet.
const std::array<std::array<int, 3>, kSymbols> kLinePays{{
    {10, 25, 50},
    {15, 40, 80},
    {20, 50, 100},
    {30, 80, 150},
    {50, 120, 250},
    {80, 200, 400},
    {120, 300, 600},
    {200, 500, 1000},
}};

const std::array<int, 12> kWheelMultipliers{0, 150, 50, 200, 0, 300, 100, 500, 0, 150, 50, 1000};

namespace {

// Common symbols come up more often than the rare, high-paying ones.
constexpr std::array<int, kSymbols> kSymbolWeights{30, 25, 20, 15, 10, 7, 5, 3};

// Multiplies before dividing so that only the final result is rounded: 15 at 150 is 2250 / 100, or
// 22 coins.
std::int64_t Pay(std::int64_t bet, int multiplierX100) { return bet * multiplierX100 / 100; }

// Walks the weights, taking each off r until r falls inside one. They sum to 115; r = 60 becomes
// 30, then 5, which is below 20, so symbol 2 comes up.
int WeightedSymbol(Rng& rng) {
    const int total = std::accumulate(kSymbolWeights.begin(), kSymbolWeights.end(), 0);
    int r = static_cast<int>(rng.Below(static_cast<std::uint32_t>(total)));
    for (int s = 0; s < kSymbols; ++s) {
        if (r < kSymbolWeights[s]) return s;
        r -= kSymbolWeights[s];
    }
    // Not reached while r starts below the total; it gives the function a return on every path.
    return kSymbols - 1;
}

// A board of n rows needs n + 1 entries, one for each possible number of right turns from 0 to n.
const std::vector<int> kPlinko8{560, 210, 110, 100, 50, 100, 110, 210, 560};
const std::vector<int> kPlinko12{1000, 300, 160, 140, 110, 100, 50, 100, 110, 140, 160, 300, 1000};
const std::vector<int> kPlinko16{1600, 900, 200, 140, 140, 120, 110, 100, 50,
                                 100,  110, 120, 140, 140, 200, 900, 1600};

// Row p - 1: what 0 to p hits pay with p picks.
const std::array<std::vector<int>, kKenoMaxPicks> kKenoPays{{
    {0, 300},
    {0, 100, 900},
    {0, 0, 200, 2500},
    {0, 0, 100, 500, 8000},
    {0, 0, 0, 300, 1500, 20000},
    {0, 0, 0, 100, 500, 5000, 20000},
    {0, 0, 0, 100, 200, 1000, 5000, 50000},
    {0, 0, 0, 0, 200, 500, 2000, 10000, 50000},
    {0, 0, 0, 0, 100, 300, 1000, 5000, 20000, 50000},
    {0, 0, 0, 0, 0, 200, 500, 2000, 10000, 20000, 50000},
}};

}  // namespace

std::vector<LineWin> LineWins(const std::array<int, kReels * kRows>& symbols, std::int64_t bet) {
    std::vector<LineWin> wins;
    for (int line = 0; line < static_cast<int>(kWinLines.size()); ++line) {
        const auto& rows = kWinLines[line];
        const int first = symbols[rows[0]];
        int count = 1;
        while (count < kReels && symbols[count * kRows + rows[count]] == first) ++count;
        if (count >= 3) wins.push_back({line, first, count, Pay(bet, kLinePays[first][count - 3])});
    }
    return wins;
}

SpinResult Spin(Rng& rng, std::int64_t bet) {
    SpinResult result;
    for (int& symbol : result.symbols) symbol = WeightedSymbol(rng);
    result.lines = LineWins(result.symbols, bet);
    for (const LineWin& w : result.lines) result.win += w.win;
    return result;
}

const std::vector<int>* PlinkoMultipliers(int lines) {
    switch (lines) {
        case 8: return &kPlinko8;
        case 12: return &kPlinko12;
        case 16: return &kPlinko16;
        default: return nullptr;
    }
}

PlinkoResult Drop(Rng& rng, int lines, std::int64_t bet) {
    PlinkoResult result;
    for (int row = 0; row < lines; ++row) {
        const bool right = rng.Below(2) == 1;
        result.path.push_back(right);
        // The slot is the number of right turns, so the order of turns does not matter to the
        // payout.
        result.slot += right ? 1 : 0;
    }
    result.multiplierX100 = (*PlinkoMultipliers(lines))[result.slot];
    result.win = Pay(bet, result.multiplierX100);
    return result;
}

// Needs picks from 1 to 10 and hits from 0 to picks; 4 picks with 3 hits give 500, five times the
// bet.
int KenoMultiplier(int picks, int hits) { return kKenoPays[picks - 1][hits]; }

std::optional<std::string> KenoTicketProblem(const std::vector<int>& picks) {
    if (picks.empty() || picks.size() > kKenoMaxPicks) {
        return "keno takes 1 to " + std::to_string(kKenoMaxPicks) + " picks, not " + std::to_string(picks.size());
    }
    // One entry more than the numbers, so a pick is its own index; the range check must come
    // before the lookup.
    std::array<bool, kKenoNumbers + 1> seen{};
    for (int n : picks) {
        if (n < 1 || n > kKenoNumbers) return "keno pick " + std::to_string(n) + " outside 1 to 80";
        if (seen[n]) return "keno pick " + std::to_string(n) + " given twice";
        seen[n] = true;
    }
    return std::nullopt;
}

KenoResult Draw(Rng& rng, const std::vector<int>& picks, std::int64_t bet) {
    // The first 20 steps of a Fisher-Yates shuffle of 1..80.
    std::array<int, kKenoNumbers> pool{};
    std::iota(pool.begin(), pool.end(), 1);
    KenoResult result;
    for (int i = 0; i < kKenoDrawn; ++i) {
        // j runs from i to 79, so places already drawn are left alone and no number comes twice.
        const int j = i + static_cast<int>(rng.Below(static_cast<std::uint32_t>(kKenoNumbers - i)));
        std::swap(pool[i], pool[j]);
        result.drawn.push_back(pool[i]);
    }
    // Hits come out in ticket order, not in the order drawn.
    for (int n : picks) {
        if (std::find(result.drawn.begin(), result.drawn.end(), n) != result.drawn.end()) result.hits.push_back(n);
    }
    result.multiplierX100 = KenoMultiplier(static_cast<int>(picks.size()), static_cast<int>(result.hits.size()));
    result.win = Pay(bet, result.multiplierX100);
    return result;
}

WheelResult SpinWheel(Rng& rng, std::int64_t bet) {
    WheelResult result;
    result.segment = static_cast<int>(rng.Below(static_cast<std::uint32_t>(kWheelMultipliers.size())));
    result.multiplierX100 = kWheelMultipliers[result.segment];
    result.win = Pay(bet, result.multiplierX100);
    return result;
}

}  // namespace DemoServer
