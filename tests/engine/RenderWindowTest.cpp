// The window back end under a real display (Xvfb in CI): it draws the same frame as the
// off-screen back end, read back from the window, and its input pump turns SDL events
// into the runtime's input state. Skipped only when SDL has no video device at all.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "RenderTemplateScene.h"
#include "RenderTestSupport.h"
#include "UiTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"

namespace RenderTest {
namespace {

using Engine::Color;
using Engine::DrawList;
using Engine::PixelImage;

// Draws one list of quads through the window back end and an off-screen one and compares the
// pixels, then pushes synthetic SDL events and checks what a runtime step makes of them. The tests
// open their window through OpenWindow and skip when it returns null. In the input tests the
// window moves into the runtime's RenderSystem, so stepping the runtime is what reads the events.
// SDL keeps one event queue for the whole process, so these tests empty it before pushing events
// of their own.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

/// The window, or null with the reason when SDL finds no video device.
std::unique_ptr<Engine::RenderBackend> OpenWindow(std::string& skipReason, int width = kWidth, int height = kHeight) {
    // The two message texts below are the sole failures turned into a skip. Matching on wording
    // means that a change to either message would turn the skip into a test failure.
    try {
        return Engine::MakeWindowBackend("orvane render test", width, height);
    } catch (const Engine::EngineError& e) {
        const std::string message = e.what();
        if (message.find("No available video device") != std::string::npos ||
            message.find("no display") != std::string::npos) {
            skipReason = "no video device (run under xvfb-run): " + message;
            return nullptr;
        }
        // A bare throw passes the original exception on, so a window that fails for another reason
        // fails the test instead of skipping it.
        throw;
    }
}

/// Solid, textured (with a sub-rectangle), rotated and translucent quads.
DrawList Scene(const PixelImage& texture) {
    DrawList list;
    list.Add(SolidQuad(4, 4, 40, 24, Color::red));
    Engine::DrawQuad textured = ImageQuad(texture, 901, 50, 4, 32, 32);
    textured.source = Engine::Rect(0, 0, 4, 2);  // the top half
    list.Add(textured);
    Engine::DrawQuad rotated;
    const float a = 0.5f;
    const Engine::Vector2 local[4] = {{-12, -6}, {-12, 6}, {12, 6}, {12, -6}};
    // Turns each local corner by 0.5 radians about the origin, then moves it to the centre (30,
    // 44). For (-12, -6): x = 30 - 10.53 + 2.88 = 22.35 and y = 44 - 5.75 - 5.27 = 32.98.
    for (int i = 0; i < 4; ++i)
        rotated.corners[i] = {30 + local[i].x * std::cos(a) - local[i].y * std::sin(a),
                              44 + local[i].x * std::sin(a) + local[i].y * std::cos(a)};
    rotated.tint = Color(1, 1, 0);
    list.Add(rotated);
    // Added last, because blending depends on what is already in the frame: it overlaps quads
    // added before it, so a wrong draw order or blend shows up as a colour difference.
    list.Add(SolidQuad(20, 10, 40, 40, Color(1, 1, 1, 0.5f)));
    return list;
}

// A 4 x 4 image with red and green side by side in one half and blue across the other. A flipped
// image or an ignored source rectangle therefore changes colours, not just edges.
PixelImage Texture() {
    PixelImage image(4, 4);
    Fill(image, 0, 0, 2, 2, {255, 0, 0, 255});
    Fill(image, 2, 0, 2, 2, {0, 255, 0, 255});
    Fill(image, 0, 2, 4, 2, {0, 0, 255, 255});
    return image;
}

PixelImage Render(Engine::RenderBackend& backend, const DrawList& list) {
    // Set before the frame starts, because the pixels are read back after EndFrame.
    backend.SetKeepLastFrame(true);
    backend.BeginFrame(Color(0.1f, 0.2f, 0.3f));
    backend.Draw(list);
    backend.EndFrame();
    PixelImage frame;
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros work only in functions returning
    // void. After a failed read the test goes on with whatever the frame holds, and the caller's
    // size checks come next.
    EXPECT_TRUE(backend.ReadPixels(frame));
    return frame;
}

TEST(RenderWindowTest, WindowDrawsTheSameFrameAsTheOffscreenBackEnd) {
    std::string skip;
    auto window = OpenWindow(skip);
    if (!window) GTEST_SKIP() << skip;
    EXPECT_TRUE(window->interactive());
    const PixelImage texture = Texture();
    const DrawList list = Scene(texture);

    const PixelImage shown = Render(*window, list);
    auto offscreen = Engine::MakeOffscreenBackend(kWidth, kHeight);
    const PixelImage expected = Render(*offscreen, list);
    // The sizes must stop the test when they are wrong, because the fixed pixel positions below
    // assume a 96 x 64 frame.
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);

    // Chosen pixels away from edges match closely...
    const int points[][2] = {{8, 8}, {60, 8}, {60, 30}, {75, 30}, {30, 44}, {40, 20}, {90, 60}, {2, 60}};
    // The expected colour comes from the off-screen frame rather than from constants. For example,
    // (30, 44) is the centre of the rotated quad, seen through the translucent one.
    for (const auto& p : points) EXPECT_SCREEN_PIXEL(shown, p[0], p[1], ScreenPixel(expected, p[0], p[1]), 3);
    // ...and the whole frame differs only along a few edge pixels.
    EXPECT_LE(CountDifferent(shown, expected, 8), kWidth * kHeight / 50);
}

TEST(RenderWindowTest, ScreenshotTemplateFrameMatchesTheOffscreenReference) {
    std::string skip;
    auto window = OpenWindow(skip, TemplateScene::kWidth, TemplateScene::kHeight);
    if (!window) GTEST_SKIP() << skip;
    Engine::Runtime runtime(TemplateScene::Options());
    TemplateScene scene;
    ASSERT_NE(scene.Build(), nullptr);
    auto& render = runtime.Subsystem<Engine::RenderSystem>();
    // Must come before the move on the next line, which leaves the local pointer null. From then
    // on the back end is reached through render.backend().
    window->SetKeepLastFrame(true);
    render.SetBackend(std::move(window));
    // A fixed frame count and time step bring the scene to the same moment on every run, which a
    // comparison with a stored image needs.
    runtime.StepFrames(TemplateScene::kFrame, 1.0f / 30.0f);

    PixelImage shown;
    ASSERT_TRUE(render.backend()->ReadPixels(shown));
    PixelImage expected;
    ASSERT_TRUE(LoadPng(TemplateScene::ReferencePath().string(), expected));
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    // Every quad of this frame is an upright rectangle: the same pixels up to rounding.
    EXPECT_EQ(CountDifferent(shown, expected, 24), 0);
    EXPECT_SCREEN_PIXEL(shown, 200, 26, ScreenPixel(expected, 200, 26), 3);  // slider fill
}

TEST(RenderWindowTest, InputPumpConvertsMouseAndFingersAndCloseRequestsQuit) {
    std::string skip;
    auto window = OpenWindow(skip);
    if (!window) GTEST_SKIP() << skip;
    Engine::RuntimeOptions options;
    options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    options.device->screenWidth = kWidth * 2;  // the window shows the screen at half size
    options.device->screenHeight = kHeight * 2;
    Engine::Runtime runtime(options);
    auto& render = runtime.Subsystem<Engine::RenderSystem>();
    render.SetBackend(std::move(window));
    // Pumping first brings waiting system events into SDL's queue, where the flush can drop them.
    // Flushing alone could leave some to arrive later and mix with the synthetic ones.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // window-shown and focus events of the new window

    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = 10;
    event.button.y = 4;  // 4 pixels below the top
    SDL_PushEvent(&event);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window, with y growing downwards, unlike the
    // mouse event above, which is in window pixels.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    SDL_PushEvent(&finger);
    runtime.Step(0.016f);

    Engine::InputState& input = runtime.input();
    EXPECT_TRUE(input.mouseButtons[0]);
    EXPECT_FLOAT_EQ(input.mousePosition.x, 20.0f);
    // The y axis is flipped to count from the bottom, then scaled: (64 - 1 - 4) * 2 = 118. The 1
    // is there because mouse rows are whole pixels numbered from 0 to 63.
    EXPECT_FLOAT_EQ(input.mousePosition.y, (kHeight - 1 - 4) * 2.0f);
    ASSERT_EQ(input.touches.size(), 1u);
    // SDL's finger id 77 is not passed through: the first touch gets id 0.
    EXPECT_EQ(input.touches[0].fingerId, 0);
    EXPECT_EQ(input.touches[0].phase, Engine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.touches[0].position.x, 0.25f * kWidth * 2);
    // A fraction of 0.75 from the top is 0.25 from the bottom: 0.25 * 128 = 32. Being a fraction
    // and not a row number, it needs no minus 1.
    EXPECT_FLOAT_EQ(input.touches[0].position.y, 0.25f * kHeight * 2);

    // Next frame: no event -> stationary; then it moves and lifts.
    runtime.Step(0.016f);
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].phase, Engine::TouchPhase::Stationary);
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.x = 0.5f;
    SDL_PushEvent(&finger);
    runtime.Step(0.016f);
    EXPECT_EQ(input.touches[0].phase, Engine::TouchPhase::Moved);
    // Only x was changed, from 0.25 to 0.5, so the delta is a quarter of the 192-pixel screen: 48.
    EXPECT_FLOAT_EQ(input.touches[0].deltaPosition.x, 0.25f * kWidth * 2);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    // The event still carries the left button and position set for the press, so changing type and
    // state makes it the matching release.
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    runtime.Step(0.016f);
    EXPECT_EQ(input.touches[0].phase, Engine::TouchPhase::Ended);
    EXPECT_FALSE(input.mouseButtons[0]);
    // An ended touch stays in the list for the frame that reports it and is gone after the next
    // step.
    runtime.Step(0.016f);
    EXPECT_TRUE(input.touches.empty());
    EXPECT_FALSE(runtime.quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    runtime.Step(0.016f);
    EXPECT_TRUE(runtime.quitRequested());
}

// A press and a release that reach the window within one frame are a click.
TEST(RenderWindowTest, PressAndReleaseWithinOneFrameClick) {
    std::string skip;
    auto window = OpenWindow(skip);
    if (!window) GTEST_SKIP() << skip;
    Engine::RuntimeOptions options;
    options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    options.device->screenWidth = kWidth;
    options.device->screenHeight = kHeight;
    Engine::Runtime runtime(options);
    runtime.Subsystem<Engine::RenderSystem>().SetBackend(std::move(window));
    Engine::SceneObject* canvas = UiTest::MakeCanvas("Canvas");
    auto* button = UiTest::MakeImage("Button", canvas, 0, 0, kWidth, kHeight)->sceneObject()->AddComponent<Engine::Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    runtime.Step(0.016f);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "finger");
        // Both events are queued before the runtime steps, so a single step receives the press and
        // the release together.
        for (const bool down : {true, false}) {
            SDL_Event event{};
            if (mouse) {
                event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.button = SDL_BUTTON_LEFT;
                event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                event.button.x = kWidth / 2;
                event.button.y = kHeight / 2;
            } else {
                event.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
                event.tfinger.fingerId = 5;
                event.tfinger.x = 0.5f;
                event.tfinger.y = 0.5f;
            }
            SDL_PushEvent(&event);
        }
        const int before = clicks;
        // Two steps let the click arrive in either one, and would also reveal a second click from
        // the same press.
        runtime.Step(0.016f);
        runtime.Step(0.016f);
        EXPECT_EQ(clicks, before + 1);
    }
}

}  // namespace
}  // namespace RenderTest
