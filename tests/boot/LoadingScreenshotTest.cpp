// The demo's loading screen, at 75 % progress and with the network-error dialog, rendered
// off-screen on a half-size portrait phone screen (540 x 960: the canvas scaler halves the
// 1080 x 1920 layout) and compared with the reference PNGs in tests/data/boot within a
// small per-pixel tolerance.
//
// To regenerate the reference after an intended change of the screen or its art, run this
// test with ORVANE_UPDATE_REFERENCE=1 and look at the new PNG before keeping it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "LoadingTestSupport.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

namespace LoadingTest {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFrame = 3;  // the UI has laid itself out by then

class LoadingScreenshotTest : public LoadingFixture {
protected:
    LoadingScreenshotTest() : LoadingFixture(kWidth, kHeight) {}

    /// Starts the screen, lets `pose` set it up, renders frame kFrame and compares it with
    /// tests/data/boot/<reference> (or writes that file with ORVANE_UPDATE_REFERENCE=1).
    void ExpectLooksLike(const std::string& referenceName, const std::function<void(Orvane::UIInitLoading&)>& pose) {
        auto& render = runtime.Subsystem<Engine::RenderSystem>();
        render.SetBackend(Engine::MakeOffscreenBackend(kWidth, kHeight));
        Orvane::UIInitLoading* screen = MakeStarted();  // frame 1: the screen's start
        ASSERT_NE(screen, nullptr);
        pose(*screen);

        TestSupport::TempDir dir("orvane-loading-shot");
        const fs::path shot = dir("frame.png");
        render.backend()->SetScreenshot(kFrame, shot.string());
        runtime.StepFrames(kFrame, 1.0f / 30.0f);
        ASSERT_TRUE(render.backend()->screenshotWritten()) << render.backend()->screenshotError();

        // Font rasterisation may differ by a step between library builds.
        TestSupport::CheckAgainstReference(shot, DataDir() / referenceName, 24, 0);
    }
};

TEST_F(LoadingScreenshotTest, ScreenAtThreeQuartersLooksLikeTheReference) {
    ExpectLooksLike("loading_75_reference.png", [](Orvane::UIInitLoading& screen) {
        screen.ShowWaiting();
        screen.UpdateProgress(std::uint64_t{3}, std::uint64_t{4});
        ASSERT_EQ(screen.textSliderValueShow->text(), "75 %");
    });
}

TEST_F(LoadingScreenshotTest, NetworkErrorDialogLooksLikeTheReference) {
    ExpectLooksLike("loading_dialog_reference.png", [](Orvane::UIInitLoading& screen) {
        screen.ShowWaiting();
        screen.UpdateError(Orvane::EUpdateError::NetError, [] {});
    });
}

}  // namespace
}  // namespace LoadingTest
