#pragma once
// Picks the render back end for the host's display mode: a window (sized to fit a
// desktop screen, showing the device's screen scaled), an off-screen surface that writes
// one screenshot, or none. Auto tries a window and falls back to headless.
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace Engine {
class RenderBackend;
struct DeviceProfile;
}  // namespace Engine

namespace Orvane::App {

struct DisplayChoice {
    std::unique_ptr<Engine::RenderBackend> backend;  // null: headless
    bool interactive = false;                         // a window: the loop is paced
    std::string error;                                // why the asked-for display failed
};

/// `screenshotFrame` is the frame whose picture --screenshot writes (the last one run).
DisplayChoice ChooseDisplay(const CommandLine& options, const Engine::DeviceProfile& device,
                            long long screenshotFrame);

/// Keeps a window (or the off-screen surface) turned like the device's screen: when one is
/// landscape and the other not, its width and height swap (call between frames).
void FollowOrientation(Engine::RenderBackend& window, const Engine::DeviceProfile& device);

}  // namespace Orvane::App
