// The web request as scripts see it (Host.Engine.WebRequest): its constructors, settings,
// validation errors, results, the downloadHandler view and waiting for it in a script task.
// Requests here are never sent, so nothing depends on a network or a worker's timing.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Drives web requests through Lua snippets and compares what expressions yield as text. The
// requests live in Lua globals, so each Eval inspects the objects an earlier Ok call created in
// the same test. One test reads the values before sending and tries bad headers; the other parks a
// script coroutine on an unsent request, aborts it and steps a frame so the coroutine can go on.
class BindWebRequestTest : public LuaTest {};

TEST_F(BindWebRequestTest, SettingsAndStateBeforeSending) {
    Ok("get = Host.Engine.WebRequest.Get('https://example.invalid/a')"
       " post = Host.Engine.WebRequest.Post('https://example.invalid/b', '{}')"
       " form = Host.Engine.WebRequest.Post('https://example.invalid/c', 'a=1', 'text/plain')"
       " get.timeout = 10 get:SetRequestHeader('Accept', 'application/json')");
    const std::pair<const char*, const char*> cases[] = {
        {"get.url", "https://example.invalid/a"},
        {"get.method .. post.method .. form.method", "GETPOSTPOST"},
        {"get.timeout", "10"},
        {"get.isDone", "false"},
        {"get:IsDone()", "false"},
        {"get.result == Host.Engine.WebRequest.Result.InProgress", "true"},
        {"get.responseCode", "0"},
        {"get.error", ""},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;
    // Lua receives the escape and builds a name with a real line break; the error must still
    // mention the name.
    EXPECT_NE(Run("get:SetRequestHeader('Bad\\nName', 'x')").find("Bad"), std::string::npos);
    EXPECT_NE(Run("get:SetRequestHeader('', 'x')"), "");
}

TEST_F(BindWebRequestTest, AbortedBeforeSendingCompletesAtOnceAndEndsATaskWait) {
    NoFixedSteps();
    Ok("req = Host.Engine.WebRequest.Get('https://example.invalid/x') log = {}"
       " runner = Host.Engine.SceneObject('runner'):AddComponent('Coroutine_Runner')"
       " runner:StartCoroutine(function() coroutine.yield(req) log[#log + 1] = 'done:' .. req.error end)");
    runtime.StepFrames(3, 0.02f);
    EXPECT_EQ(Eval("#log"), "0");
    Ok("req:Abort()");
    EXPECT_EQ(Eval("req.isDone"), "true");
    EXPECT_EQ(Eval("req.result == Host.Engine.WebRequest.Result.Aborted"), "true");
    // The single false covers both flags: an abort counts as neither kind of error.
    EXPECT_EQ(Eval("req.isNetworkError or req.isHttpError"), "false");
    // The and yields the type only if both texts match; otherwise the result is false.
    EXPECT_EQ(Eval("req.downloadHandler.text == req.text and type(req.downloadHandler.data)"), "string");
    EXPECT_EQ(Eval("req.progress"), "1.0");
    // The log is read after one more frame, which lets the runner resume the coroutine.
    runtime.Step(0.02f);
    EXPECT_EQ(Eval("table.concat(log)"), "done:Request aborted");
}

}  // namespace
}  // namespace BindFixture
