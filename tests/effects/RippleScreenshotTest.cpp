// The ripple as a picture: one ripple, 0.4 s old, over a small screen, rendered off-screen
// and compared with the reference PNG in tests/effects/data within a tolerance, and shown
// in a window (under Xvfb in CI) with the same pixels.
//
// To regenerate the reference after an intended change of the shader, run this test with
// ORVANE_UPDATE_REFERENCE=1 and look at the new PNG before keeping it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "RippleTestScene.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/core/Errors.h"
#include "engine/render/Backends.h"
#include "engine/render/PixelImage.h"
#include "support/TempDir.h"

namespace RippleTest {
namespace {

namespace fs = std::filesystem;

fs::path ReferencePath() { return fs::path(__FILE__).parent_path() / "data" / "ripple_reference.png"; }

bool LoadPng(const fs::path& file, Engine::PixelImage& out) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::DecodedImage image;
    std::string error;
    if (bytes.empty() ||
        !Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    return true;
}

/// Pixels whose channels differ by more than `tolerance` somewhere.
long CountDifferent(const Engine::PixelImage& a, const Engine::PixelImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        count += differs ? 1 : 0;
    }
    return count;
}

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

    const fs::path reference = ReferencePath();
    if (const char* update = std::getenv("ORVANE_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written to " << reference << "; look at it before keeping it";
    }
    Engine::PixelImage expected;
    ASSERT_TRUE(LoadPng(reference, expected)) << "no reference at " << reference
                                              << " (make it with ORVANE_UPDATE_REFERENCE=1)";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    const long different = CountDifferent(actual, expected, 24);
    if (different > kAllowedStrays) {
        const fs::path kept = fs::temp_directory_path() / "orvane-ripple-actual.png";
        fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << different << " pixels differ from " << reference << "; this run's frame is " << kept;
    }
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
