#pragma once
#include <utility>

#include "script/LuaTimerService.h"

namespace Orvane {

/// The scripts' real-time timer service: the script host calls init once when it is created
/// and tick every frame with the unscaled frame time. Process-wide; main thread only.
/// The operations are those of LuaTimerService (see there), under the scripts' names.
class LuaTimer {
public:
    using Handler = LuaTimerService::Handler;
    using DelayHandler = LuaTimerService::DelayHandler;

    LuaTimer() = delete;

    static void init() { Service().Init(); }
    static void tick(double elapsedSeconds) { Service().Tick(elapsedSeconds); }
    static int Add(int delayMs, int cycleMs, Handler handler) { return Service().Add(delayMs, cycleMs, std::move(handler)); }
    static int AddDelay(int delayMs, DelayHandler handler) { return Service().AddDelay(delayMs, std::move(handler)); }
    static int Delete(int id) { return Service().Delete(id); }

    /// The process-wide service behind the static operations.
    static LuaTimerService& Service();
};

}  // namespace Orvane
