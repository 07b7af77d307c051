// The demo's slot game (script module Game_Slot) played by the real host, headless and
// --fast, against the real orvane-demo-server with a fixed seed, through a stand-in of the
// demo's game context (tests/demo-slot/data/Start, which checks what the game shows) on
// the packed demo's art: rounds whose reels and balance must match the server's, a refused
// spin shown as a message, and a picture of a big win compared with a reference PNG.
//
// To regenerate the reference after an intended change of the slot's look, run
// SlotGameTest.BigWinLooksLikeTheReferencePng with ORVANE_UPDATE_REFERENCE=1 and look at
// tests/demo-slot/data/slot_bigwin_reference.png before keeping it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/E2eSupport.h"
#include "support/DemoServerProcess.h"
#include "support/ReferenceImage.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORVANE_SOURCE_DIR;
const fs::path kData = kSource / "tests" / "demo-slot" / "data";
// Player "slot-test" with this seed: the second round is a big win (1.2 bets on two lines).
constexpr const char* kSeed = "208";

class SlotGameTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string line = server.Line();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex("listening tcp (\\d+) ws \\d+\n"))) << line;
        port = m[1];
        fs::create_directories(dir.path() / "sim");
        fs::copy(kData / "Start", dir.path() / "sim" / "Start", fs::copy_options::recursive);
        fs::copy(kSource / "demo" / "lua" / "Game_Slot", dir.path() / "sim" / "Game_Slot", fs::copy_options::recursive);
    }

    /// Runs the stand-in in `mode` for `rounds` rounds with `extra` arguments.
    E2e::ProcessResult Run(const std::string& mode, int rounds, std::vector<std::string> extra) {
        E2e::WriteFile(dir.path() / "sim" / "Start" / "Lua" / "TestConfig.lua",
                       "return {port = " + port + ", player = \"slot-test\", mode = \"" + mode +
                           "\", rounds = " + std::to_string(rounds) + ", proto = [==[" +
                           E2e::ReadFile(kSource / "demo" / "proto" / "demo.proto") + "]==]}\n");
        std::vector<std::string> argv{ORVANE_BIN, "--simulate", dir("sim"), "--package", ORVANE_DEMO_PACKAGE,
                                      "--data", dir("data"), "--fast"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return E2e::RunProcess(argv, dir.path() / (mode + ".log"));
    }

    TestSupport::DemoServerProcess server{ORVANE_DEMO_SERVER_BIN, {"--port", "0", "--seed", kSeed}};
    TestSupport::TempDir dir{"orvane-demo-slot"};
    std::string port;
};

TEST_F(SlotGameTest, RoundsShowTheServersSymbolsAndBalanceAndARefusalIsShown) {
    const E2e::ProcessResult run = Run("rounds", 4, {"--headless"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_FALSE(run.Has("slot check failed")) << run.Describe();
    EXPECT_FALSE(run.Has("[Error]")) << run.Describe();
    // Four rounds, the refusal, one more round, and the balance agreed with the server.
    EXPECT_EQ(run.Count("slot round "), 5) << run.Describe();
    EXPECT_TRUE(run.Has("slot refusal shown: bet 0 outside")) << run.Describe();
    EXPECT_TRUE(run.Has("slot rounds passed")) << run.Describe();
}

TEST_F(SlotGameTest, APointerClickOnTheSpinButtonPlaysARound) {
    // The default device is 1080 x 2400 with the stand-in's canvas at scale 1: the button
    // stands 600 px below the middle. When the game is ready depends on the login, so the
    // pointer clicks it every half second; the clicks during the round are ignored.
    std::string input;
    for (int i = 2; i < 600; ++i) {
        input += std::to_string(i * 0.5) + "s down 540 600\n";
        input += std::to_string(i * 0.5 + 0.05) + "s up 540 600\n";
    }
    E2e::WriteFile(dir.path() / "clicks.txt", input);
    const E2e::ProcessResult run = Run("click", 0, {"--headless", "--input", dir("clicks.txt"), "--seconds", "320"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_FALSE(run.Has("slot check failed")) << run.Describe();
    EXPECT_TRUE(run.Has("slot clicked round shown")) << run.Describe();
}

TEST_F(SlotGameTest, BigWinLooksLikeTheReferencePng) {
    const fs::path shot = dir.path() / "bigwin.png";
    const E2e::ProcessResult run = Run("shot", 3, {"--screenshot", shot.string(), "--device", "360x640",
                                                   "--frames", "5000"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_FALSE(run.Has("slot check failed")) << run.Describe();
    ASSERT_EQ(run.Count("slot round "), 1) << run.Describe();
    // Scaled art and text may round a pixel the other way under another compiler.
    TestSupport::CheckAgainstReference(shot, kData / "slot_bigwin_reference.png", 24, 360L * 640 / 200);
}

}  // namespace
