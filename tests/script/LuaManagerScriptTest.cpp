// The host seen from the scripts: LuaManager's members through Host.Orvane.LuaManager,
// LuaVessel:Inject, the codecs, and restarting the host from inside a script.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "script/LuaManager.h"
#include "script/LuaVessel.h"
#include "script/ScriptHostFixture.h"
#include "script/bind/Binder.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Orvane::LuaManager;

// Runs scripts inside a started host and checks what they see when they call back into it. SetUp
// writes a start bundle whose main script keeps the host instance in the global M, starts the game
// and confirms that M exists, so the tests can reach the manager from Lua. Some tests reset or
// restart the host from its own scripts; the environment is then replaced at once, while the old
// one closes in a later frame step.
class LuaManagerScriptTest : public ScriptTest::ScriptHostTest {
protected:
    void SetUp() override {
        WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}\nM = Host.Orvane.LuaManager.Instance"},
                              {"Start/Lua/T.lua", "return {v = 7}"},
                              {"Start/Lua/N.lua", "return 7"}});
        Manager().StartGame();
        ASSERT_EQ(Eval("M ~= nil"), "true");
    }
};

TEST_F(LuaManagerScriptTest, DoFileRequireAndGetGlobalFunctionAnswerScriptValues) {
    EXPECT_EQ(Eval("M:DoFile('Start.Lua.T').v"), "7");
    // N.lua returns 7: a chunk result that is not a table comes back as nil, just like a missing
    // file on the next line.
    EXPECT_EQ(Eval("M:DoFile('Start.Lua.N')"), "nil");
    EXPECT_EQ(Eval("M:DoFile('Start.Lua.Missing')"), "nil");
    // Nil is the answer even though the script exists and DoFile can run it.
    EXPECT_EQ(Eval("M:Require('Start.Lua.T')"), "nil");
    EXPECT_EQ(Eval("M:GetGlobalFunction('GameMain.Start') == GameMain.Start"), "true");
    EXPECT_EQ(Eval("M:GetGlobalFunction('GameMain', 'Start') == GameMain.Start"), "true");
    EXPECT_EQ(Eval("M:GetGlobalFunction('GameMain', 'Nope')"), "nil");
    EXPECT_EQ(Eval("M:GetGlobalFunction('M')"), "nil") << "not a function";
    Manager().SafeDoString("Meta = setmetatable({}, {__index = GameMain})");
    // Meta has no Start of its own, so the function is found only if the lookup honours __index.
    EXPECT_EQ(Eval("M:GetGlobalFunction('Meta', 'Start') == GameMain.Start"), "true");
}

TEST_F(LuaManagerScriptTest, GetLuaEnvOffersCollectionAndChunks) {
    EXPECT_EQ(Eval("M:GetLuaEnv() == M:GetLuaEnv()"), "true");
    EXPECT_EQ(Eval("(function() M:GetLuaEnv():FullGc() return 1 end)()"), "1");
    EXPECT_EQ(Eval("M:GetLuaEnv():DoString('return 40 + 2')"), "42");
}

TEST_F(LuaManagerScriptTest, CodecsAreReachable) {
    LuaManager::secretKey = "ABCDEFGHIJKLMN";
    // XOR with the same key undoes itself, so Decrypt serves as the encoder too.
    EXPECT_EQ(Eval("Host.Orvane.LuaManager.Decrypt(Host.Orvane.LuaManager.Decrypt('hello'))"), "hello");
    // A zero byte XORed with the first key character gives that character, A.
    EXPECT_EQ(Eval("Host.Orvane.LuaManager.Decrypt('\\0')"), "A");
    EXPECT_EQ(Eval("Host.Security.XXTEA.DecryptToString(Host.Security.XXTEA.Encrypt('abc', 'k'), 'k')"), "abc");
    // XXTEA works on 4-byte words: five bytes need two of them, and one more word brings the size
    // to 12.
    EXPECT_EQ(Eval("#Host.Security.XXTEA.Encrypt('abcde', 'k')"), "12");
    // A wrong key gives nil rather than garbled text.
    EXPECT_EQ(Eval("Host.Security.XXTEA.DecryptToString(Host.Security.XXTEA.Encrypt('abc', 'k'), 'x')"), "nil");
}

TEST_F(LuaManagerScriptTest, SafeDoStringFromAScriptLogsErrors) {
    ScopedLogCapture cap;
    Manager().SafeDoString("M:SafeDoString('error(\"inner\")') after = true");
    EXPECT_EQ(cap.Count(LogLevel::Error, "inner"), 1u);
    // The inner error is logged and not raised, so the outer chunk goes on to this assignment.
    EXPECT_EQ(Eval("after"), "true");
}

TEST_F(LuaManagerScriptTest, AScriptCanResetTheHostWhileItRuns) {
    ScopedLogCapture cap;
    Manager().SafeDoString("M:Reset() stillRunning = true");
    // The host lets go of the environment during the call, but the script is still executing on
    // that Lua state, so closing it has to wait for the next Step.
    EXPECT_FALSE(Manager().luaEnv);
    EXPECT_TRUE(Manager().reset);
    runtime.Step(0.02f);  // the old environment closes now
    Manager().StartGame();
    EXPECT_EQ(Eval("stillRunning"), "nil") << "a fresh environment";
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(LuaManagerScriptTest, AHostCallbackCanResetTheHostWhileItRuns) {
    // The timer's handler runs on the binder's call thread: the environment it resets must
    // stay open until the handler has returned (it goes on using the state afterwards).
    ScopedLogCapture cap;
    Manager().SafeDoString("Host.LuaTimer.AddDelay(20, function() M:Reset() local v = Host.Engine.Vector3(1, 2, 3) "
                           "for i = 1, 100 do v = v + Host.Engine.Vector3(i, i, i) end end)");
    ASSERT_TRUE(Manager().luaEnv);
    // Stops at the first frame in which the handler has reset the host; the limit of 10 keeps a
    // timer that does not fire from hanging the test.
    for (int i = 0; i < 10 && Manager().luaEnv; ++i) runtime.Step(0.02f);
    EXPECT_FALSE(Manager().luaEnv) << "the handler ran and reset the host";
    runtime.Step(0.02f);  // the retired environment closes now
    Manager().StartGame();
    EXPECT_EQ(Eval("M ~= nil"), "true");
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(LuaManagerScriptTest, AScriptCanRestartTheGameWhileItRuns) {
    Manager().SafeDoString("old = true M:StartGame() afterRestart = true");
    // Unlike Reset, StartGame leaves a new environment in place as soon as the chunk returns.
    ASSERT_TRUE(Manager().luaEnv);
    EXPECT_EQ(Eval("old"), "nil");
    runtime.Step(0.02f);
    // The assignment after the restart went to the globals of the old environment, so the new one
    // must not show it.
    EXPECT_EQ(Eval("afterRestart"), "nil");
}

TEST_F(LuaManagerScriptTest, InjectSetsOneKeyPerValue) {
    Engine::SceneObject* screen = Engine::SceneObject::Create("Screen");
    auto* vessel = screen->AddComponent<Orvane::LuaVessel>();
    Engine::SceneObject* a = Engine::SceneObject::Create("A");
    Engine::SceneObject* b = Engine::SceneObject::Create("B");
    Engine::SceneObject* c = Engine::SceneObject::Create("C");
    vessel->names = {"first", "second", "third"};
    vessel->values = {Engine::Ref<Engine::Object>(a), Engine::Ref<Engine::Object>(b), Engine::Ref<Engine::Object>(c)};
    lua_State* L = Manager().luaEnv->L();
    Orvane::Bind::PushObject(L, vessel);
    lua_setglobal(L, "vessel");
    // Counting with pairs catches extra keys that reading the three expected ones would miss.
    EXPECT_EQ(Eval("(function() local t = {} vessel:Inject(t) local n = 0 for _ in pairs(t) do n = n + 1 end "
                   "return n .. ' ' .. t.first.name .. t.second.name .. t.third.name end)()"),
              "3 ABC");
    // The three names are still set, yet no values means nothing to inject and no error about the
    // count.
    vessel->values.clear();
    EXPECT_EQ(Eval("(function() local t = {} vessel:Inject(t) return next(t) end)()"), "nil");
    vessel->names = {"only"};
    vessel->values = {Engine::Ref<Engine::Object>(a), Engine::Ref<Engine::Object>(b)};
    // pcall needs the method and its self passed separately. The nil from next(t) shows the counts
    // are compared before any key is written.
    EXPECT_EQ(Eval("(function() local t = {} local ok, e = pcall(vessel.Inject, vessel, t) "
                   "return tostring(ok) .. ' ' .. tostring(next(t)) .. ' ' .. e end)()"),
              "false nil Inject: 1 names for 2 values");
}

TEST_F(LuaManagerScriptTest, IsNullTellsDestroyedObjects) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Doomed");
    lua_State* L = Manager().luaEnv->L();
    Orvane::Bind::PushObject(L, object);
    lua_setglobal(L, "doomed");
    EXPECT_EQ(Eval("IsNull(doomed)"), "false");
    EXPECT_EQ(Eval("IsNull(nil)"), "true");
    Engine::Destroy(object);
    // The object is gone after this step, but the Lua global still holds its value, so scripts
    // need IsNull to notice.
    runtime.Step(0.02f);
    EXPECT_EQ(Eval("IsNull(doomed)"), "true");
}

}  // namespace
