// The plinko, keno and lucky wheel games played by the host headless against the real
// orvane-demo-server: their script modules (demo/lua/Game_*) on a stand-in game context
// (tests/demo-mini/data/Start) beside the demo's own Start module, with the art and sounds
// of the demo's package.
// The stand-in compares what each game shows after a round with the server's reply (the
// ball's slot, the wheel's segment, the keno marks and balls, the result, the balance), and
// an off-screen shot of each game after its first round is compared with a reference PNG.
//
// After an intended change of a game's look or art, run this test with
// ORVANE_UPDATE_REFERENCE=1 and look at the new PNGs in tests/demo-mini/data before keeping them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoProcesses.h"
#include "e2e/E2eSupport.h"
#include "engine/assets/ImageDecoder.h"

namespace {

namespace fs = std::filesystem;
using E2e::ProcessResult;

const fs::path kHere = fs::path(__FILE__).parent_path();
const fs::path kDemo = kHere / ".." / ".." / "demo";

void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct Game {
    const char* name;
    const char* module;
};
const Game kGames[] = {{"plinko", "Game_Plinko"}, {"keno", "Game_Keno"}, {"wheel", "Game_Wheel"}};

class MiniGamesTest : public ::testing::TestWithParam<Game> {
protected:
    struct Play {
        int rounds = 3;
        bool refuseFirst = false;
        bool leave = false;
        std::vector<std::string> hostArgs = {"--headless"};
    };

    /// Plays `play.rounds` rounds of the test's game on a fresh server (fixed seed).
    ProcessResult Run(const Play& play) {
        DemoTest::DemoServer server;
        const fs::path lua = temp_.path() / "lua";
        fs::remove_all(lua);
        // The demo's Start module (the games use its UI builders) under the stand-in's files.
        CopyTree(kDemo / "lua" / "Start", lua / "Start");
        CopyTree(kHere / "data" / "Start", lua / "Start");
        for (const Game& game : kGames) CopyTree(kDemo / "lua" / game.module, lua / game.module);
        E2e::WriteFile(lua / "Start/Lua/Setup.lua",
                       "return {port = " + std::to_string(server.tcpPort()) + ", game = \"" + GetParam().name +
                           "\", rounds = " + std::to_string(play.rounds) +
                           ", refuseFirst = " + (play.refuseFirst ? "true" : "false") +
                           ", leave = " + (play.leave ? "true" : "false") +
                           ", player = \"mini\", proto = [==[" + E2e::ReadFile(kDemo / "proto/demo.proto") + "]==]}\n");
        std::vector<std::string> argv{ORVANE_BIN, "--package", ORVANE_DEMO_PACKAGE, "--data",
                                      (temp_.path() / "data").string(), "--simulate", lua.string(), "--fast"};
        argv.insert(argv.end(), play.hostArgs.begin(), play.hostArgs.end());
        E2e::RunOptions options;
        options.limit = std::chrono::seconds(60);  // a round that never ends
        return E2e::RunProcess(argv, temp_.path() / ("run" + std::to_string(runs_++) + ".txt"), options);
    }

    fs::path File(const std::string& name) const { return temp_.path() / name; }

    E2e::TempDir temp_{"orvane-mini"};
    int runs_ = 0;
};

std::string RoundLine(int round, const char* outcome) {
    return "mini: round " + std::to_string(round) + " " + outcome + ": shown right";
}

// Rounds through the play button's code path: each shows the server's result and balance,
// nothing logs an error (no missing sprite, sound or script fault), and leaving the game
// takes down everything it made.
TEST_P(MiniGamesTest, PlaysRoundsShowingTheServersResults) {
    const ProcessResult r = Run({.leave = true});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    for (int round = 1; round <= 3; ++round) EXPECT_TRUE(r.Has(RoundLine(round, "played"))) << r.Describe();
    EXPECT_TRUE(r.Has("mini: played 3 rounds")) << r.Describe();
    EXPECT_TRUE(r.Has("mini: after leaving, the root holds 0 objects")) << r.Describe();
    EXPECT_FALSE(r.Has("[Error]")) << r.Describe();
}

// A round the server refuses shows its error, leaves the balance and takes presses again:
// the next round plays.
TEST_P(MiniGamesTest, ARefusedRoundShowsTheErrorAndThePlayButtonWorksAgain) {
    const ProcessResult r = Run({.rounds = 2, .refuseFirst = true});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_TRUE(r.Has(RoundLine(1, "refused"))) << r.Describe();
    EXPECT_TRUE(r.Has(RoundLine(2, "played"))) << r.Describe();
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

bool LoadPng(const fs::path& file, Picture& out) {
    if (!fs::exists(file)) return false;
    const std::string bytes = E2e::ReadFile(file);
    Engine::DecodedImage image;
    std::string error;
    if (!Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        return false;
    out = {image.width, image.height, std::move(image.rgba)};
    return true;
}

/// Pixels with a channel more than `tolerance` apart; -1 when the sizes differ.
long Differing(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        count += differs ? 1 : 0;
    }
    return count;
}

// The screen after the first round of the server's fixed seed: the frame the scripts quit on.
TEST_P(MiniGamesTest, TheFirstRoundLooksLikeTheReferencePng) {
    const fs::path shot = File("shot.png");
    const ProcessResult r =
        Run({.rounds = 1, .hostArgs = {"--screenshot", shot.string(), "--device", "540x960", "--frames", "100000"}});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    ASSERT_TRUE(r.Has(RoundLine(1, "played"))) << r.Describe();
    const fs::path reference = kHere / "data" / (std::string(GetParam().name) + "_reference.png");
    if (std::getenv("ORVANE_UPDATE_REFERENCE") != nullptr) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    Picture actual, expected;
    ASSERT_TRUE(LoadPng(shot, actual)) << r.Describe();
    ASSERT_TRUE(LoadPng(reference, expected)) << reference;
    // Text and sprite edges may round a little differently between compilers.
    const long allowed = long{actual.width} * actual.height / 200;
    const long differing = Differing(actual, expected, 24);
    EXPECT_GE(differing, 0) << "the shot is " << actual.width << "x" << actual.height;
    EXPECT_LE(differing, allowed) << "the shot " << shot << " differs from " << reference;
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGamesTest, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

}  // namespace
