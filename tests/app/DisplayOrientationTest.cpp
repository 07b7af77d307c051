// A window showing a phone screen turns with it: when the device switches to landscape the
// window's width and height swap, and frames are drawn and read back at the new size.
// Needs a display (xvfb-run in CI); skipped when SDL finds no video device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Display.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderBackend.h"

namespace {

using Engine::ScreenOrientation;

TEST(DisplayOrientationTest, TheWindowSwapsItsSidesWhenTheScreenTurns) {
    Orvane::App::CommandLine options;
    options.display = Orvane::App::DisplayMode::Window;
    Engine::DeviceProfile device = Engine::DeviceProfile::Default();  // 1080 x 2400 portrait
    Orvane::App::DisplayChoice display = Orvane::App::ChooseDisplay(options, device, 1);
    if (!display.backend) GTEST_SKIP() << "no window: " << display.error;
    Engine::RenderBackend& window = *display.backend;
    ASSERT_EQ(window.width(), 405);
    ASSERT_EQ(window.height(), 900);

    Orvane::App::FollowOrientation(window, device);  // nothing turned yet
    EXPECT_EQ(window.width(), 405);

    ASSERT_TRUE(device.SetOrientation(ScreenOrientation::LandscapeLeft));
    Orvane::App::FollowOrientation(window, device);
    EXPECT_EQ(window.width(), 900);
    EXPECT_EQ(window.height(), 405);
    window.SetKeepLastFrame(true);
    window.BeginFrame(Engine::Color::red);
    window.EndFrame();
    Engine::PixelImage frame;
    ASSERT_TRUE(window.ReadPixels(frame));
    EXPECT_EQ(frame.width, 900);
    EXPECT_EQ(frame.height, 405);

    // Landscape right after left: the window stays; back to portrait: it turns back.
    ASSERT_TRUE(device.SetOrientation(ScreenOrientation::LandscapeRight));
    Orvane::App::FollowOrientation(window, device);
    EXPECT_EQ(window.width(), 900);
    ASSERT_TRUE(device.SetOrientation(ScreenOrientation::Portrait));
    Orvane::App::FollowOrientation(window, device);
    EXPECT_EQ(window.width(), 405);
    EXPECT_EQ(window.height(), 900);
}

TEST(DisplayOrientationTest, TheOffscreenSurfaceTurnsToo) {
    Engine::DeviceProfile device = *Engine::DeviceProfile::Parse("1280x640");  // landscape
    auto surface = Engine::MakeOffscreenBackend(64, 32);
    ASSERT_TRUE(device.SetOrientation(ScreenOrientation::Portrait));
    Orvane::App::FollowOrientation(*surface, device);
    ASSERT_EQ(surface->width(), 32);
    ASSERT_EQ(surface->height(), 64);
    Engine::DrawList list;
    Engine::DrawQuad quad;
    quad.corners[0] = {0, 0};
    quad.corners[1] = {0, 64};
    quad.corners[2] = {32, 64};
    quad.corners[3] = {32, 0};
    quad.tint = Engine::Color::red;
    list.Add(quad);
    surface->BeginFrame(Engine::Color::black);
    surface->Draw(list);
    surface->EndFrame();
    Engine::PixelImage frame;
    ASSERT_TRUE(surface->ReadPixels(frame));
    ASSERT_EQ(frame.width, 32);
    ASSERT_EQ(frame.height, 64);
    const std::uint8_t* corner = frame.Pixel(31, 63);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    EXPECT_FALSE(surface->Resize(0, 10));
    EXPECT_EQ(surface->width(), 32);
}

}  // namespace
