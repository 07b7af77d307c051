// Script frame-stepped tasks: coroutines on a behaviour waiting one frame, seconds, or
// something with IsDone; ending with their object; errors logged with the traceback.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

class BindTaskTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        NoFixedSteps();
        // runner, log and note are globals, so the scripts of a test and the tasks they start all
        // append to the same list.
        Ok("runner = Host.Engine.SceneObject('runner'):AddComponent('Coroutine_Runner') log = {}"
           " function note(s) log[#log + 1] = s end");
    }
    // Joins the notes with spaces in the order they were made; with no notes yet the result is an
    // empty string.
    std::string Log() { return Eval("table.concat(log, ' ')"); }
};

TEST_F(BindTaskTest, WaitsOneFrameForNil) {
    // The 7 after the function is handed to it as a, which is why the first note reads "start7".
    Ok("h = runner:StartCoroutine(function(a) note('start' .. a) coroutine.yield() note('next')"
       " coroutine.yield(nil) note('end') end, 7)");
    EXPECT_EQ(Log(), "start7");  // runs at once until its first wait
    EXPECT_EQ(Eval("h:IsDone()"), "false");
    runtime.Step(0.02f);
    EXPECT_EQ(Log(), "start7 next");
    runtime.Step(0.02f);
    EXPECT_EQ(Log(), "start7 next end");
    EXPECT_EQ(Eval("h:IsDone()"), "true");
}

TEST_F(BindTaskTest, WaitsSecondsOfScaledTime) {
    Ok("runner:StartCoroutine(function() coroutine.yield(Host.Engine.WaitForSeconds(0.5)) note('half')"
       " coroutine.yield(0.25) note('quarter') end)");
    // Four steps make 0.4 seconds, short of the 0.5 asked for. The next two steps pass that mark,
    // and three more cover the 0.25 given as a bare number.
    for (int i = 0; i < 4; ++i) runtime.Step(0.1f);
    EXPECT_EQ(Log(), "");
    runtime.StepFrames(2, 0.1f);
    EXPECT_EQ(Log(), "half");
    runtime.StepFrames(3, 0.1f);
    EXPECT_EQ(Log(), "half quarter");
}

TEST_F(BindTaskTest, WaitsForARequestUntilIsDone) {
    Ok("runner:StartCoroutine(function() coroutine.yield(Host.BindTest.Pending.Current) note('done') end)");
    runtime.StepFrames(3, 0.02f);
    EXPECT_EQ(Log(), "");
    // Sets the flag on the same Pending object the script yielded, so the wait ends on the next
    // step.
    Pending::Current()->done = true;
    runtime.Step(0.02f);
    EXPECT_EQ(Log(), "done");
}

TEST_F(BindTaskTest, EndsWithItsObject) {
    Ok("runner:StartCoroutine(function() while true do note('tick') coroutine.yield() end end)");
    runtime.Step(0.02f);
    // The first tick comes from StartCoroutine itself and the second from the step.
    EXPECT_EQ(Log(), "tick tick");
    Ok("Host.Engine.Object.Destroy(runner.sceneObject)");
    runtime.StepFrames(3, 0.02f);
    // One more tick is allowed around the destruction; after that the log must stay unchanged.
    EXPECT_EQ(Eval("#log <= 3"), "true");
    const std::string before = Log();
    runtime.StepFrames(2, 0.02f);
    EXPECT_EQ(Log(), before);
}

TEST_F(BindTaskTest, ErrorsAreLoggedWithTheScriptTraceback) {
    // The capture has to exist before the step, because the task yields first and fails only when
    // it is resumed, long after Ok has returned.
    Engine::ScopedLogCapture cap;
    Ok("function explode() error('task blew up') end"
       " runner:StartCoroutine(function() coroutine.yield() explode() end)");
    runtime.Step(0.02f);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "task blew up"), 1u);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "stack traceback"), 1u);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "explode"), 1u);
}

TEST_F(BindTaskTest, StopCoroutineEndsIt) {
    Ok("h = runner:StartCoroutine(function() while true do note('t') coroutine.yield() end end)");
    // The task has noted its first "t" by now, so the steps that follow must add nothing.
    Ok("runner:StopCoroutine(h)");
    runtime.StepFrames(2, 0.02f);
    EXPECT_EQ(Log(), "t");
}

}  // namespace
}  // namespace BindFixture
