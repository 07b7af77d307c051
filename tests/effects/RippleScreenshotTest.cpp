// The ripple as a picture: one ripple, 0.4 s old, over a small screen, rendered off-screen
// and compared with the reference PNG in tests/effects/data within a tolerance, and shown
// in a window (under Xvfb in CI) with the same pixels.
//
// To regenerate the reference after an intended change of the shader, run this test with
// ORVANE_UPDATE_REFERENCE=1 and look at the new PNG before keeping it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RippleTestScene.h"
#include "engine/core/Errors.h"
#include "engine/render/Backends.h"
#include "engine/render/PixelImage.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

namespace RippleTest {
namespace {

namespace fs = std::filesystem;

fs::path ReferencePath() { return fs::path(__FILE__).parent_path() / "data" / "ripple_reference.png"; }

using TestSupport::CountDifferent;
using TestSupport::LoadPng;

constexpr long kPixels = long{RippleScene::kWidth} * RippleScene::kHeight;
// A displaced fetch may land one pixel over where another compiler rounds the other way:
// a few such pixels along the edges of the art are allowed.
constexpr long kAllowedStrays = kPixels / 200;

/// The shot frame of the scene on the off-screen back end.
Engine::PixelImage OffscreenFrame(bool emit) {
    RippleScene scene(Engine::MakeOffscreenBackend(RippleScene::kWidth, RippleScene::kHeight), emit);
    scene.backend().SetKeepLastFrame(true);
    scene.StepToShot();
    Engine::PixelImage frame;
    EXPECT_TRUE(scene.backend().ReadPixels(frame));
    return frame;
}

TEST(RippleScreenshotTest, OneRippleLooksLikeTheReferencePng) {
    RippleScene scene(Engine::MakeOffscreenBackend(RippleScene::kWidth, RippleScene::kHeight));
    TestSupport::TempDir dir("orvane-ripple-shot");
    const fs::path shot = dir("ripple.png");
    scene.backend().SetScreenshot(RippleScene::kShotFrame, shot.string());
    scene.StepToShot();
    ASSERT_TRUE(scene.backend().screenshotWritten()) << scene.backend().screenshotError();

    Engine::PixelImage actual;
    ASSERT_TRUE(LoadPng(shot, actual));
    // The ripple shows: the frame is not the plain art.
    EXPECT_GT(CountDifferent(actual, OffscreenFrame(false), 24), kPixels / 10);

    TestSupport::CheckAgainstReference(shot, ReferencePath(), 24, kAllowedStrays);
}

TEST(RippleScreenshotTest, AWindowShowsTheSameRipple) {
    std::unique_ptr<Engine::RenderBackend> window;
    try {
        window = Engine::MakeWindowBackend("orvane ripple test", RippleScene::kWidth, RippleScene::kHeight);
    } catch (const Engine::EngineError& e) {
        const std::string message = e.what();
        if (message.find("No available video device") != std::string::npos ||
            message.find("no display") != std::string::npos)
            GTEST_SKIP() << "no video device (run under xvfb-run): " << message;
        throw;
    }
    window->SetKeepLastFrame(true);
    RippleScene scene(std::move(window));
    scene.StepToShot();
    Engine::PixelImage shown;
    ASSERT_TRUE(scene.backend().ReadPixels(shown));
    const Engine::PixelImage offscreen = OffscreenFrame(true);
    EXPECT_LE(CountDifferent(shown, offscreen, 8), kAllowedStrays);
    EXPECT_GT(CountDifferent(shown, OffscreenFrame(false), 24), kPixels / 10) << "the window shows the ripple";
}

}  // namespace
}  // namespace RippleTest
