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
#include "engine/RenderTestSupport.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/render/PixelImage.h"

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
    /// Screen points (540 x 960, origin bottom-left) a person taps to play one round, and
    /// what the round's request then carries.
    std::vector<std::pair<int, int>> taps;
    const char* sent;
};
// Plinko: ROWS (12 to 16, a new board), then DROP; keno: numbers 1, 2 and 12 of the board,
// then DRAW; the wheel: SPIN.
const Game kGames[] = {{"plinko", "Game_Plinko", {{100, 70}, {270, 140}}, "mini: lines sent 16"},
                       {"keno", "Game_Keno", {{36, 712}, {88, 712}, {88, 660}, {270, 190}}, "mini: picks sent 1,2,12"},
                       {"wheel", "Game_Wheel", {{270, 150}}, nullptr}};

class MiniGamesTest : public ::testing::TestWithParam<Game> {
protected:
    struct Play {
        int rounds = 3;
        bool refuseFirst = false;
        bool leave = false;
        std::string taps{};  // --input events; the round is then played by them alone
        bool fast = true;  // --fast: frames as fast as they go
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
                           ", taps = " + (play.taps.empty() ? "false" : "true") +
                           ", player = \"mini\", proto = [==[" + E2e::ReadFile(kDemo / "proto/demo.proto") + "]==]}\n");
        std::vector<std::string> argv{ORVANE_BIN, "--package", ORVANE_DEMO_PACKAGE, "--data",
                                      (temp_.path() / "data").string(), "--simulate", lua.string()};
        if (play.fast) argv.push_back("--fast");
        argv.insert(argv.end(), play.hostArgs.begin(), play.hostArgs.end());
        if (!play.taps.empty()) {
            E2e::WriteFile(File("taps.txt"), play.taps);
            argv.insert(argv.end(), {"--input", File("taps.txt").string()});
        }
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

// A person's round: taps on the screen (paced frames, as on a phone) pick and press play;
// the screen then shows the server's answer to what was tapped.
TEST_P(MiniGamesTest, TapsOnTheScreenPlayARound) {
    std::string taps;
    double at = 1.0;
    for (const auto& [x, y] : GetParam().taps) {
        const std::string point = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        taps += std::to_string(at) + "s down" + point + std::to_string(at + 0.05) + "s up" + point;
        at += 0.3;
    }
    const ProcessResult r = Run({.taps = taps, .fast = false, .hostArgs = {"--headless", "--device", "540x960"}});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_TRUE(r.Has("mini: tapped round: shown right")) << r.Describe();
    if (GetParam().sent != nullptr) {
        EXPECT_TRUE(r.Has(GetParam().sent)) << r.Describe();
    }
}

/// A PNG file as RGBA8; false when it cannot be read.
bool LoadPng(const fs::path& file, Engine::PixelImage& out) {
    const std::string bytes = fs::exists(file) ? E2e::ReadFile(file) : std::string();
    Engine::DecodedImage image;
    std::string error;
    if (bytes.empty() || !Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    return true;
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
    Engine::PixelImage actual, expected;
    ASSERT_TRUE(LoadPng(shot, actual)) << r.Describe();
    ASSERT_TRUE(LoadPng(reference, expected)) << reference;
    // Text and sprite edges may round a little differently between compilers.
    const long allowed = long{actual.width} * actual.height / 200;
    const long differing = RenderTest::CountDifferent(actual, expected, 24);
    EXPECT_GE(differing, 0) << "the shot is " << actual.width << "x" << actual.height;
    EXPECT_LE(differing, allowed) << "the shot " << shot << " differs from " << reference;
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGamesTest, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

}  // namespace
