#pragma once
// The wait between two network attempts of a download: at least `seconds` of wall-clock
// time and of the engine's unscaled time. Frames of a headless run are stepped unpaced,
// so engine time there runs far ahead of the clock; a server that went away must still
// get real seconds to come back.
//
//   co_await RetryWait(0.2f);
#include <chrono>

#include "engine/core/Time.h"
#include "engine/tasks/Task.h"

namespace Orvane {

inline Engine::WaitUntil RetryWait(float seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point wallEnd =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const double engineEnd = Engine::Time::unscaledTimeAsDouble() + seconds;
    return Engine::WaitUntil{[wallEnd, engineEnd] {
        // The scheduler's tolerance for float seconds (see WaitForSecondsRealtime).
        return Clock::now() >= wallEnd && Engine::Time::unscaledTimeAsDouble() + 1e-6 >= engineEnd;
    }};
}

}  // namespace Orvane
