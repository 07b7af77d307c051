#pragma once
// What the update manager needs of the boot component: its frame-stepped restart of the
// boot sequence. The boot component implements this next to Engine::Behaviour; the update
// manager finds it on its parent scene object (or is given it) and runs Restar() as a
// task on itself.
#include "engine/tasks/Task.h"

namespace Orvane {

class IGameLaunch {
public:
    virtual ~IGameLaunch() = default;
    /// The restart: scripts and bundles reset, then the boot resumes at the first-start
    /// decision and the update loop.
    virtual Engine::Task Restar() = 0;
};

}  // namespace Orvane
