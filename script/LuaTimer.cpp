/*
 * Holds the process-wide service, built on first use.
 */
#include "script/LuaTimer.h"

namespace Orvane {

LuaTimerService& LuaTimer::Service() {
    static LuaTimerService service("LuaTimer");
    return service;
}

}  // namespace Orvane
