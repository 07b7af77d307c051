// The lobby as a picture: the demo's scripts (--simulate, offline: no server address, so
// nothing depends on the network) rendered off-screen at a fixed frame on three screens —
// a 20:9 phone, a taller phone the screen adapter gives bars, a 4:3 tablet — and compared
// with the reference PNGs in tests/demo/data within a small tolerance.
//
// After an intended change of the lobby or its art, run this test with
// ORVANE_UPDATE_REFERENCE=1 and look at the new PNGs before keeping them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "DemoProcesses.h"
#include "e2e/E2eSupport.h"
#include "engine/assets/ImageDecoder.h"

using E2e::ProcessResult;

namespace DemoTest {
namespace {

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
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    return true;
}

/// Pixels whose channels differ by more than `tolerance` somewhere; -1 for another size.
long CountDifferent(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        count += differs ? 1 : 0;
    }
    return count;
}

TEST(DemoLobbyScreenshotTest, TheLobbyLooksLikeItsReferenceOnPhoneTallPhoneAndTablet) {
    E2e::TempDir temp("orvane-demo-shot");
    const fs::path scripts = temp.path() / "lua";
    WriteScripts(scripts, {});
    const bool update = std::getenv("ORVANE_UPDATE_REFERENCE") != nullptr;
    for (const char* device : {"540x1200", "480x1200", "600x800"}) {
        SCOPED_TRACE(device);
        const fs::path shot = temp.path() / (std::string(device) + ".png");
        const ProcessResult r = E2e::RunProcess(
            {ORVANE_BIN, "--package", ORVANE_DEMO_PACKAGE, "--data", (temp.path() / device).string(), "--simulate",
             scripts.string(), "--device", device, "--fast", "--screenshot", shot.string(), "--frames", "30"},
            temp.path() / (std::string(device) + ".txt"));
        ASSERT_EQ(r.exitCode, 0) << r.Describe();
        ASSERT_TRUE(r.Has("demo: lobby ready")) << r.Describe();
        const fs::path reference = fs::path(__FILE__).parent_path() / "data" / ("lobby_" + std::string(device) + ".png");
        if (update) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        Picture actual, expected;
        ASSERT_TRUE(LoadPng(shot, actual)) << shot;
        ASSERT_TRUE(LoadPng(reference, expected)) << "no reference " << reference
                                                  << " (write it with ORVANE_UPDATE_REFERENCE=1)";
        // Text edges may fall a shade apart between compilers; the layout may not move.
        const long allowed = long{actual.width} * actual.height / 200;
        const long different = CountDifferent(actual, expected, 12);
        EXPECT_GE(different, 0) << "the picture is " << actual.width << "x" << actual.height;
        EXPECT_LE(different, allowed) << different << " pixels differ from " << reference << "; the shot is " << shot;
    }
}

}  // namespace
}  // namespace DemoTest
