#pragma once
// The rules of the demo's four games: what a round shows and what it pays, given the
// player's random numbers. Wins are whole coins, rounded down: bet * multiplier / 100.
// Nothing here knows about frames or messages (DemoService does).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo-server/Rng.h"

namespace DemoServer {

// ---- 5x3 slot -------------------------------------------------------------------------
inline constexpr int kReels = 5;
inline constexpr int kRows = 3;
inline constexpr int kSymbols = 8;
/// The rows a win line passes through, reel by reel.
extern const std::array<std::array<int, kReels>, 10> kWinLines;
/// What 3, 4 and 5 equal symbols pay on one line, in hundredths of the bet.
extern const std::array<std::array<int, 3>, kSymbols> kLinePays;

struct LineWin {
    int line = 0;
    int symbol = 0;
    int count = 0;
    std::int64_t win = 0;
};
struct SpinResult {
    std::array<int, kReels * kRows> symbols{};  // reel r, row k at r * kRows + k
    std::vector<LineWin> lines;
    std::int64_t win = 0;
};
SpinResult Spin(Rng& rng, std::int64_t bet);
/// The wins of a given screen (Spin's payout step).
std::vector<LineWin> LineWins(const std::array<int, kReels * kRows>& symbols, std::int64_t bet);

// ---- plinko ---------------------------------------------------------------------------
/// The multipliers (hundredths) of the slots of a board of `lines` rows, or none when
/// the board does not exist (8, 12 and 16 rows do).
const std::vector<int>* PlinkoMultipliers(int lines);
struct PlinkoResult {
    std::vector<bool> path;  // true = right
    int slot = 0;
    int multiplierX100 = 0;
    std::int64_t win = 0;
};
/// `lines` must have PlinkoMultipliers.
PlinkoResult Drop(Rng& rng, int lines, std::int64_t bet);

// ---- keno -----------------------------------------------------------------------------
inline constexpr int kKenoNumbers = 80;
inline constexpr int kKenoDrawn = 20;
inline constexpr int kKenoMaxPicks = 10;
/// The multiplier (hundredths) of `hits` drawn out of `picks` picked.
int KenoMultiplier(int picks, int hits);
/// Why `picks` is not a valid ticket, or none when it is.
std::optional<std::string> KenoTicketProblem(const std::vector<int>& picks);
struct KenoResult {
    std::vector<int> drawn;
    std::vector<int> hits;
    int multiplierX100 = 0;
    std::int64_t win = 0;
};
/// `picks` must be a valid ticket.
KenoResult Draw(Rng& rng, const std::vector<int>& picks, std::int64_t bet);

// ---- lucky wheel ----------------------------------------------------------------------
extern const std::array<int, 12> kWheelMultipliers;
struct WheelResult {
    int segment = 0;
    int multiplierX100 = 0;
    std::int64_t win = 0;
};
WheelResult SpinWheel(Rng& rng, std::int64_t bet);

}  // namespace DemoServer
