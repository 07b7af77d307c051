#pragma once
#include <utility>

#include "script/LuaTimerService.h"

namespace Orvane {

/// A second timer service with state of its own, for timers on a clock the caller chooses
/// (for example scaled frame time): the host neither initialises nor advances it; a user
/// calls init once and then tick with its own time step. Process-wide; main thread only.
/// The operations are those of LuaTimerService (see there), under the scripts' names.
class LuaTimerAndScale {
public:
    using Handler = LuaTimerService::Handler;
    using DelayHandler = LuaTimerService::DelayHandler;

    LuaTimerAndScale() = delete;

    static void init() { Service().Init(); }
    static void tick(double elapsedSeconds) { Service().Tick(elapsedSeconds); }
    static int Add(int delayMs, int cycleMs, Handler handler) { return Service().Add(delayMs, cycleMs, std::move(handler)); }
    static int AddDelay(int delayMs, DelayHandler handler) { return Service().AddDelay(delayMs, std::move(handler)); }
    static int Delete(int id) { return Service().Delete(id); }

    /// The process-wide service behind the static operations.
    static LuaTimerService& Service();
};

}  // namespace Orvane
