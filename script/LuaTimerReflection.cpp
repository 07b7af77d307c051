/*
 * Describes the two process-wide timer services to the reflection registry as static types that
 * scripts can call. One template writes both descriptions, so an entry added there appears under
 * both script names. Only the handler of Add is adapted on the way, because its result decides
 * whether the timer repeats.
 */
#include "script/LuaTimerReflection.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "script/LuaTimer.h"
#include "script/LuaTimerAndScale.h"

namespace {

using Orvane::LuaTimerService;

// A script handler that returns nothing (nil) means "do not repeat", as a false would.
using ScriptHandler = std::function<std::optional<bool>(int)>;

Orvane::LuaTimerService::Handler FromScript(ScriptHandler handler) {
    // An empty handler must stay empty: wrapped in the lambda it would pass RunDue's null test,
    // throw when called and leave the id live as a failed timer.
    if (!handler) return {};
    // With a cycle of 500, true runs the timer again 500 ms later; nil becomes false and its id is
    // dropped.
    return [handler = std::move(handler)](int id) { return handler(id).value_or(false); };
}

// Both services show the same static surface; handlers arrive as script functions the
// binder converts into the host callbacks.
template <class T>
void RegisterTimerService(Engine::Registry& r, const std::string& name) {
    r.Add<T>(name, Engine::TypeKind::Static)
        .ScriptPath("Host." + name)
        .StaticField("jiffies_msec", [] { return static_cast<int>(LuaTimerService::kJiffiesMsec); })
        .StaticField("jiffies_sec", [] { return LuaTimerService::kJiffiesSec; })
        .StaticField("nowTime", [] { return T::Service().nowTime(); })
        .StaticMethod("init", [] { T::init(); })
        .StaticMethod("tick", [](double elapsed) { T::tick(elapsed); }, {"elapsed"})
        .StaticMethod("Add",
                      [](int delay, int cycle, ScriptHandler handler) {
                          return T::Add(delay, cycle, FromScript(std::move(handler)));
                      },
                      {"delay", "cycle", "handler"})
        .StaticMethod("AddDelay",
                      [](int delay, typename T::DelayHandler handler) { return T::AddDelay(delay, std::move(handler)); },
                      {"delay", "handler"})
        .StaticMethod("Delete", [](int id) { return T::Delete(id); }, {"id"});
}

}  // namespace

void RegisterLuaTimerTypes(Engine::Registry& registry) {
    RegisterTimerService<Orvane::LuaTimer>(registry, "LuaTimer");
    // Each service counts its own ids from 1, so an id must be deleted through the service that
    // returned it.
    RegisterTimerService<Orvane::LuaTimerAndScale>(registry, "LuaTimerAndScale");
}
