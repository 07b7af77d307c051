/*
 * Checks that two timer services with static functions do not share timers, and that scripts can
 * reach both through the type registry. The first test ticks one service at a time; the second
 * looks up the registered members and then adds and runs a timer purely through reflected calls.
 */
#include "script/LuaTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "script/LuaTimerAndScale.h"
#include "script/LuaTimerReflection.h"

namespace {

using Orvane::LuaTimer;
using Orvane::LuaTimerAndScale;

TEST(LuaTimerTest, TheTwoServicesKeepStateOfTheirOwn) {
    // The services are static and outlive a test, so both start from init().
    LuaTimer::init();
    LuaTimerAndScale::init();
    int timerRuns = 0;
    int scaledRuns = 0;
    LuaTimer::AddDelay(0, [&](int) { ++timerRuns; });
    LuaTimerAndScale::AddDelay(0, [&](int) { ++scaledRuns; });
    LuaTimer::tick(0.02f);
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(scaledRuns, 0);
    LuaTimerAndScale::tick(0.02f);
    EXPECT_EQ(scaledRuns, 1);
}

TEST(LuaTimerTest, ScriptsReachBothServicesThroughTheRegistry) {
    Engine::Registry registry;
    RegisterLuaTimerTypes(registry);
    for (const char* path : {"Host.LuaTimer", "Host.LuaTimerAndScale"}) {
        SCOPED_TRACE(path);
        const Engine::TypeInfo* type = registry.FindByScriptPath(path);
        ASSERT_NE(type, nullptr);
        for (const char* name : {"init", "tick", "Add", "AddDelay", "Delete"})
            EXPECT_NE(type->FindStaticMethod(name), nullptr) << name;
        EXPECT_EQ(type->FindStaticField("jiffies_msec")->getter().AsInt(), 20);
    }

    // A script-side call: Add with a function value, then tick, as the binder would.
    const Engine::TypeInfo* type = registry.FindByScriptPath("Host.LuaTimer");
    type->FindStaticMethod("init")->Call({}, {});
    std::vector<int> ids;
    // Wrapped in a std::function to give ToValue a definite signature; a bare lambda has a type of
    // its own.
    const Engine::Value handler = Engine::ToValue(std::function<bool(int)>([&](int id) {
        ids.push_back(id);
        return false;
    }));
    const std::vector<Engine::Value> addArgs{Engine::Value(0), Engine::Value(0), handler};
    const Engine::Value id = type->FindStaticMethod("Add")->Call({}, addArgs);
    const std::vector<Engine::Value> tickArgs{Engine::Value(0.02)};
    type->FindStaticMethod("tick")->Call({}, tickArgs);
    // The id returned by Add has to be the one the handler receives.
    EXPECT_EQ(ids, std::vector<int>{static_cast<int>(id.AsInt())});
}

}  // namespace
