// The common mask drawn off-screen on a 2560 x 1080 screen (wider than 20:9): the PNG
// screenshot shows an 80 px black bar at each end of the long side over a white screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScreenTestSupport.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "support/TempDir.h"

namespace ScreenTest {
namespace {

// At 1080 px of height, 20:9 is 1080 x 20 / 9 = 2400 px wide; 2560 exceeds it by 160 px, hence 80
// px for each bar.
constexpr int kWidth = 2560;
constexpr int kHeight = 1080;

class MaskScreenshotTest : public ScreenFixture {};

/// The pixel's red, green and blue equal `level` (0 black, 255 white).
::testing::AssertionResult IsGrey(const Engine::DecodedImage& image, int x, int yFromTop, int level) {
    // Rows are stored from the top, four bytes a pixel. Neither coordinate is checked, so a caller
    // must keep both inside the image.
    const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(yFromTop) * image.width + x) * 4;
    if (p[0] == level && p[1] == level && p[2] == level) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << yFromTop << ") is " << int(p[0]) << "," << int(p[1])
                                         << "," << int(p[2]) << ", not " << level;
}

TEST_F(MaskScreenshotTest, BarsAtBothEndsOfTheLongSide) {
    Boot("2560x1080");
    auto& render = runtime->Subsystem<Engine::RenderSystem>();
    // The backend must have the booted screen's size, or the columns checked below would not be
    // screen pixels.
    render.SetBackend(Engine::MakeOffscreenBackend(kWidth, kHeight));

    SceneObject* background = SceneObject::Create("Background", Canvas()->transform(), SceneObject::TransformKind::Rect);
    // Full-stretch anchors with a zero size delta make the white image fill the canvas, so a dark
    // pixel can only come from something drawn over it.
    background->rectTransform()->SetAnchorMin({0, 0});
    background->rectTransform()->SetAnchorMax({1, 1});
    background->rectTransform()->SetSizeDelta({0, 0});
    background->AddComponent<Engine::Image>()->SetColor(Engine::Color::white);
    MakeAdapter();
    Orvane::ScreenAdapter::Init();

    TestSupport::TempDir dir("orvane-mask-shot");
    const std::string shot = dir("mask.png");
    // The request goes in before the frames run, and its 2 matches the two frames stepped next.
    render.backend()->SetScreenshot(2, shot);
    runtime->StepFrames(2, 1.0f / 30.0f);
    ASSERT_TRUE(render.backend()->screenshotWritten()) << render.backend()->screenshotError();

    const std::string bytes = TestSupport::Slurp(shot);
    Engine::DecodedImage image;
    std::string error;
    ASSERT_TRUE(Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        << error;
    // Fatal checks, because IsGrey indexes the pixels on the strength of these sizes.
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (int y : {0, 1, kHeight / 2, kHeight - 2, kHeight - 1}) {
        SCOPED_TRACE("row " + std::to_string(y));
        // The samples sit on both sides of each edge: column 79 is the last black one on the left
        // and 80 the first white; on the right 2479 is the last white and 2480 the first black.
        for (int x : {0, 40, 79, kWidth - 80, kWidth - 41, kWidth - 1}) EXPECT_TRUE(IsGrey(image, x, y, 0));
        for (int x : {80, 81, kWidth / 2, kWidth - 82, kWidth - 81}) EXPECT_TRUE(IsGrey(image, x, y, 255));
    }
}

}  // namespace
}  // namespace ScreenTest
