/*
 * Holds a separate service, so its timers and ids are independent.
 */
#include "script/LuaTimerAndScale.h"

namespace Orvane {

LuaTimerService& LuaTimerAndScale::Service() {
    static LuaTimerService service("LuaTimerAndScale");
    return service;
}

}  // namespace Orvane
