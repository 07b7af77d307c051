#pragma once
// The first scene the boot sequence relies on, for the host and for tests:
//
//   UIRoot   canvas, canvas scaler (scale with screen size), UI ray caster
//   Boot     GameLaunch (scaler -> UIRoot's scaler), persistent once the boot starts
//     UpdateManager   the update manager, which binds itself to GameLaunch
//
// GameLaunch starts with the next frame; the package and data folders are the runtime's.
#include <string>

#include "engine/math/Vector2.h"

namespace Engine {
class CanvasScaler;
}

namespace Orvane {

class GameLaunch;
class UpdateManager;

struct BootSceneOptions {
    /// The UI's reference resolution (portrait phone).
    Engine::Vector2 referenceResolution{1080.0f, 1920.0f};
    /// GameLaunch::uiloadingPath.
    std::string uiloadingPath = "uiinitloading";
};

struct BootScene {
    Engine::CanvasScaler* scaler = nullptr;
    GameLaunch* launch = nullptr;
    UpdateManager* updateManager = nullptr;
};

/// Creates the objects above in the active scene of the current runtime.
BootScene CreateBootScene(const BootSceneOptions& options = {});

}  // namespace Orvane
