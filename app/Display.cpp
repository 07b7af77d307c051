/*
 * Turns the requested display mode into a render back end for the host. ChooseDisplay runs once
 * before the frame loop; a null back end with an empty error means headless. A failed --window or
 * --screenshot fills the error, while a failed Auto attempt is only logged and falls back to
 * headless. FollowOrientation then runs after each step, for windows and off-screen surfaces
 * alike.
 */
#include "app/Display.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"

namespace Orvane::App {
namespace {

// A phone screen shown on a desktop: at most this tall, same aspect.
constexpr int kMaxWindowHeight = 900;

// Works in whole pixels, multiplying before dividing to keep precision: 1080x1920 gives 1080 * 900
// / 1920 = 506, so 506x900. The width must be computed before `height` is overwritten. The lower
// bound of 1 keeps a very narrow screen from rounding to zero.
void WindowSize(const Engine::DeviceProfile& device, int& width, int& height) {
    width = std::max(1, device.screenWidth);
    height = std::max(1, device.screenHeight);
    if (height > kMaxWindowHeight) {
        width = std::max(1, width * kMaxWindowHeight / height);
        height = kMaxWindowHeight;
    }
}

}  // namespace

DisplayChoice ChooseDisplay(const CommandLine& options, const Engine::DeviceProfile& device,
                            long long screenshotFrame) {
    DisplayChoice choice;
    switch (options.display) {
        case DisplayMode::Headless:
            return choice;
        case DisplayMode::Screenshot:
            try {
                choice.backend = Engine::MakeOffscreenBackend(device.screenWidth, device.screenHeight);
                // If this call throws, the back end is already set, so a caller has to test
                // `error` before `backend`, as RunHost does.
                choice.backend->SetScreenshot(screenshotFrame, options.screenshotFile);
            } catch (const std::exception& e) {
                choice.error = std::string("cannot make the off-screen surface: ") + e.what();
            }
            return choice;
        case DisplayMode::Window:
        case DisplayMode::Auto: {
            // With no display server named, trying one only prints the toolkit's complaints.
            const char* x11 = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            // A variable that is set but empty counts as no display. An explicit --window skips
            // this test, so its failure is reported as an error instead of turning into a headless
            // run.
            if (options.display == DisplayMode::Auto && !(x11 && *x11) && !(wayland && *wayland)) {
                Engine::Log::Info("no display, running headless");
                return choice;
            }
            int width = 0;
            int height = 0;
            WindowSize(device, width, height);
            try {
                choice.backend = Engine::MakeWindowBackend("Orvane", width, height);
                // A window smaller than the phone screen it shows: smooth the scaling.
                if (width < device.screenWidth)
                    choice.backend->SetTextureFiltering(Engine::TextureFiltering::Linear);
                choice.interactive = true;
            } catch (const std::exception& e) {
                if (options.display == DisplayMode::Window)
                    choice.error = std::string("cannot open a window: ") + e.what();
                else
                    Engine::Log::Info(std::string("no window (") + e.what() + "), running headless");
            }
            return choice;
        }
    }
    return choice;
}

void FollowOrientation(Engine::RenderBackend& window, const Engine::DeviceProfile& device) {
    const bool screenLandscape = device.screenWidth > device.screenHeight;
    const bool windowLandscape = window.width() > window.height();
    // Square sizes have no orientation and are left alone. Otherwise the window's own sides swap:
    // a 506x900 window becomes 900x506 once the device turns to landscape, without going through
    // the height limit again.
    if (device.screenWidth != device.screenHeight && window.width() != window.height() &&
        screenLandscape != windowLandscape)
        window.Resize(window.height(), window.width());
}

}  // namespace Orvane::App
