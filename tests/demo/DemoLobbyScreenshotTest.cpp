// The lobby as a picture: the demo's scripts (--simulate, offline: no server address, so
// nothing depends on the network) rendered off-screen at a fixed frame on three screens —
// a 20:9 phone, a taller phone the screen adapter gives bars, a 4:3 tablet — and compared
// with the reference PNGs in tests/demo/data within a small tolerance.
//
// After an intended change of the lobby or its art, run this test with
// ORVANE_UPDATE_REFERENCE=1 and look at the new PNGs before keeping them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoProcesses.h"
#include "e2e/E2eSupport.h"
#include "support/ReferenceImage.h"

using E2e::ProcessResult;

namespace DemoTest {
namespace {

const fs::path kReferences = fs::path(__FILE__).parent_path() / "data";

/// Compares the shot with the reference `name` (or rewrites the reference when asked to).
void ExpectLooksLikeReference(const fs::path& shot, const std::string& name) {
    Engine::PixelImage actual;
    ASSERT_TRUE(TestSupport::LoadPng(shot, actual)) << shot;
    // Text edges may fall a shade apart between compilers; the layout may not move.
    TestSupport::CheckAgainstReference(shot, kReferences / name, 12, long{actual.width} * actual.height / 200);
}

class DemoLobbyScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override { WriteScripts(scripts_, {}); }

    /// The lobby off-screen on `device` at frame `frames`, with the data folder `data`.
    fs::path Shot(const std::string& device, const std::string& data, int frames, const std::string& input = "") {
        const fs::path shot = temp_.path() / (device + "-" + std::to_string(runs_) + ".png");
        std::vector<std::string> argv{ORVANE_BIN, "--package", ORVANE_DEMO_PACKAGE, "--data", (temp_.path() / data).string(),
                                      "--simulate", scripts_.string(), "--device", device, "--fast", "--screenshot",
                                      shot.string(), "--frames", std::to_string(frames)};
        if (!input.empty()) {
            const fs::path file = temp_.path() / "input.txt";
            E2e::WriteFile(file, input);
            argv.insert(argv.end(), {"--input", file.string()});
        }
        last_ = E2e::RunProcess(argv, temp_.path() / ("run" + std::to_string(runs_++) + ".txt"));
        EXPECT_EQ(last_.exitCode, 0) << last_.Describe();
        EXPECT_TRUE(last_.Has("demo: lobby ready")) << last_.Describe();
        return shot;
    }

    E2e::TempDir temp_{"orvane-demo-shot"};
    fs::path scripts_ = temp_.path() / "lua";
    ProcessResult last_;
    int runs_ = 0;
};

TEST_F(DemoLobbyScreenshotTest, TheLobbyLooksLikeItsReferenceOnPhoneTallPhoneAndTablet) {
    for (const char* device : {"540x1200", "480x1200", "600x800"}) {
        SCOPED_TRACE(device);
        ExpectLooksLikeReference(Shot(device, device, 30), "lobby_" + std::string(device) + ".png");
    }
}

// Clicked through the settings panel (open, music off, Portuguese): the lobby is rebuilt in
// Portuguese, both choices are kept in the data folder's preferences, and the next start
// shows the same Portuguese lobby.
TEST_F(DemoLobbyScreenshotTest, SettingsSwitchTheLanguageAndMusicAndKeepThem) {
    // 540 x 1200 pixels, origin bottom-left: the settings button, the music toggle, the flag.
    const std::string clicks = "20 down 498 1158\n21 up 498 1158\n30 down 345 700\n31 up 345 700\n"
                               "40 down 320 530\n41 up 320 530\n";
    const fs::path switched = Shot("540x1200", "data", 60, clicks);
    EXPECT_TRUE(last_.Has("demo: language pt")) << last_.Describe();
    const std::string prefs = E2e::ReadFile(temp_.path() / "data" / "prefs.json");
    EXPECT_NE(prefs.find(R"("languageid":{"t":"int","v":2})"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find(R"("demo_music":{"t":"int","v":0})"), std::string::npos) << prefs;
    ExpectLooksLikeReference(switched, "lobby_pt_540x1200.png");
    ExpectLooksLikeReference(Shot("540x1200", "data", 30), "lobby_pt_540x1200.png");
}

}  // namespace
}  // namespace DemoTest
