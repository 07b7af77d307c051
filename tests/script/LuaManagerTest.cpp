// The script host: start-up, module search from script module bundles, the reserved module
// names, bundle bookkeeping, the GameMain contract, the frame order and restart behaviour.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "net/VbTcpNetwork.h"
#include "script/LuaEnv.h"
#include "script/LuaManager.h"
#include "script/LuaTimer.h"
#include "script/ScriptHostFixture.h"
#include "script/bind/ScriptError.h"
#include "support/TempDir.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Orvane::LuaManager;
using ScriptTest::ScriptHostTest;

// A TCP client that only records its per-frame pumps in a shared journal.
class PumpRecorder : public Networks::VbTcpNetwork {
public:
    // The journal is shared with the test and its timer callbacks, so one list shows the order of
    // timers and network pumps.
    explicit PumpRecorder(std::shared_ptr<std::vector<std::string>> journal) : journal_(std::move(journal)) {}
    void UpdateNetwork() override { journal_->push_back("network"); }

private:
    std::shared_ptr<std::vector<std::string>> journal_;
};

// Adds no state of its own; Manager, WriteModule, Eval, Calls and the runtime are inherited from
// the base fixture.
class LuaManagerTest : public ScriptHostTest {};

// ---- start-up ---------------------------------------------------------------------------

TEST_F(LuaManagerTest, StartGameLoadsTheMainModuleAndPassesTheGameParameter) {
    WriteRecordingStart();
    // Has to be set before StartGame, which asks the provider for the text it hands to
    // GameMain.Start.
    LuaManager::gameParamProvider = [] { return std::string("all"); };
    ScopedLogCapture cap;
    Manager().StartGame();
    EXPECT_EQ(Calls(), "Start:all");
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    // The test loads no bundle itself; StartGame opened and registered this one to find the main
    // module.
    EXPECT_EQ(LuaManager::abDict.count("start"), 1u);
}

TEST_F(LuaManagerTest, StartWithoutAProviderGetsAnEmptyString) {
    WriteRecordingStart();
    Manager().StartGame();
    EXPECT_EQ(Calls(), "Start:");
}

TEST_F(LuaManagerTest, ErrorsOfTheMainModuleAndOfStartAreLoggedAndSwallowed) {
    struct Case {
        const char* name;
        std::string main;
        const char* expected;
        const char* where;
    };
    // `expected` is the error text and `where` the label of the host call that failed. The first
    // four cases fail at GameMain.Start, the last one already while the main module is being
    // required.
    const std::vector<Case> cases = {
        {"start raises", "GameMain = {}\nfunction GameMain.Start() error('boom in start') end", "boom in start",
         "script error in GameMain.Start: "},
        {"no GameMain", "x = 1",
         "GameMain.Start is nil, not a function: the main module Start.Lua.GameMain must set the global table "
         "GameMain with a function Start",
         "script error in GameMain.Start: "},
        {"a local GameMain", "local GameMain = {}\nfunction GameMain.Start() end\nreturn GameMain",
         "GameMain.Start is nil, not a function", "script error in GameMain.Start: "},
        {"Start not a function", "GameMain = {Start = 3}", "GameMain.Start is number, not a function",
         "script error in GameMain.Start: "},
        // A failed main module leaves GameMain.Start uncalled.
        {"module raises", "error('boom in module')", "boom in module",
         "script error in require('Start.Lua.GameMain'): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModule("start", {{"Start/Lua/GameMain.lua", c.main}});
        // Drops the environment and the open bundles of the previous case, so that StartGame reads
        // the module just written and not the one already loaded.
        Manager().Reset();
        ScopedLogCapture cap;
        Manager().StartGame();
        EXPECT_EQ(cap.Count(LogLevel::Error, c.expected), 1u);
        EXPECT_EQ(cap.Count(LogLevel::Error, c.where), 1u);
        // One failure gives one line: a module that raises must not be followed by a second
        // complaint about GameMain.Start.
        EXPECT_EQ(cap.Count(LogLevel::Error, "script error in "), 1u);
        // Texts with "not a function" come from the host's own check of the value, where no Lua
        // error was raised and so no traceback exists. Only the first and the last case count as
        // raised.
        const bool raised = std::string_view(c.expected).find("not a function") == std::string_view::npos;
        EXPECT_EQ(cap.Count(LogLevel::Error, "stack traceback:"), raised ? 1u : 0u)
            << "a raised error's line carries the traceback";
        EXPECT_FALSE(Manager().gameStarted);
        EXPECT_FALSE(Manager().startError.empty());
        ASSERT_TRUE(Manager().luaEnv) << "the host keeps running";
        EXPECT_EQ(Eval("1 + 1"), "2");
    }
}

TEST_F(LuaManagerTest, PbAndRapidjsonAreRequireable) {
    WriteRecordingStart();
    Manager().StartGame();
    // The test loads no bundle for these modules, so they must be there for any script as soon as
    // the environment is up.
    EXPECT_EQ(Eval("type(require('pb').encode)"), "function");
    EXPECT_EQ(Eval("type(require('pb.slice'))"), "table");
    EXPECT_EQ(Eval("require('rapidjson').encode({1, 2})"), "[1,2]");
}

TEST_F(LuaManagerTest, EnvironmentCreationIsRetriedABoundedNumberOfTimes) {
    WriteRecordingStart();
    int attempts = 0;
    // createEnv replaces the way the manager makes its environment; a null result counts as a
    // failed attempt.
    Manager().createEnv = [&attempts]() -> std::unique_ptr<Orvane::LuaEnv> {
        ++attempts;
        return nullptr;
    };
    ScopedLogCapture cap;
    Manager().StartGame();
    EXPECT_EQ(attempts, LuaManager::kEnvAttempts);
    // Each failed attempt logs its own line, and one closing line follows when the manager gives
    // up. That closing text is matched with a literal 3, so a change of kEnvAttempts has to be
    // made there as well.
    EXPECT_EQ(cap.Count(LogLevel::Error, "InitLuaEnv null!!!"), static_cast<std::size_t>(LuaManager::kEnvAttempts));
    EXPECT_EQ(cap.Count(LogLevel::Error, "no script environment after 3 attempts"), 1u);
    EXPECT_FALSE(Manager().luaEnv);
}

TEST_F(LuaManagerTest, ARetryThatSucceedsStartsTheGameAndClearsReset) {
    WriteRecordingStart();
    Manager().StartGame();
    // Sets the `reset` flag and drops the first environment; without this step the later check
    // that StartGame clears the flag would prove nothing.
    Manager().Reset();
    int attempts = 0;
    Manager().createEnv = [&attempts]() -> std::unique_ptr<Orvane::LuaEnv> {
        // The count goes up before the comparison: attempt 1 gives null, attempt 2 gives a real
        // environment.
        return ++attempts < 2 ? nullptr : Orvane::LuaEnv::Create();
    };
    ScopedLogCapture cap;
    Manager().StartGame();
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(Manager().reset);
    // Start has run twice by now, but the record lives in the Lua state, and the first state went
    // away with Reset.
    EXPECT_EQ(Calls(), "Start:");
}

// ---- module search ------------------------------------------------------------------------

TEST_F(LuaManagerTest, RequireServesScriptsFromTheStartBundle) {
    WriteRecordingStart();
    WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}"},
                          {"Start/Lua/Foo.lua", "return {name = 'foo', args = select('#', ...), file = select(2, ...)}"}});
    Manager().StartGame();
    EXPECT_EQ(Eval("require('Start.Lua.Foo').name"), "foo");
    // Lua's require calls a module with its name and a second value from the searcher. Here that
    // value is the rewritten path, which Foo stores in `file`.
    EXPECT_EQ(Eval("require('Start.Lua.Foo').file"), "Start/Lua/Foo.lua");
    // The cache is keyed by the dotted name the script used, not by the rewritten path.
    EXPECT_EQ(Eval("package.loaded['Start.Lua.Foo'] ~= nil"), "true");
}

TEST_F(LuaManagerTest, ChunkNamesAreTheRewrittenPaths) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}"},
                          {"Start/Lua/Bad.lua", "local x = nil\nreturn x.y"}});
    Manager().StartGame();
    EXPECT_NE(Eval("select(2, pcall(require, 'Start.Lua.Bad'))").find("Start/Lua/Bad.lua:2:"), std::string::npos);
}

TEST_F(LuaManagerTest, ReservedModulesAreNeverServedFromABundle) {
    WriteRecordingStart();
    WriteModule("socket", {{"socket/core.lua", "return 'from bundle'"}});
    WriteModule("orvane", {{"orvane/x.lua", "return 'from bundle'"}});
    WriteModule("libpdebug.lua", {{"libpdebug.lua", "return 'from bundle'"}});
    Manager().StartGame();
    Manager().LoadLuaAssetBundle("socket");
    Manager().LoadLuaAssetBundle("orvane");
    // Shows that both bundles are open, so the refusals below come from the reserved names and not
    // from a bundle that failed to load.
    ASSERT_EQ(LuaManager::abDict.count("socket"), 1u);
    ASSERT_EQ(LuaManager::abDict.count("orvane"), 1u);
    // "Orvane.x" is in the list because the reserved name must match whatever its letter case.
    for (const std::string path : {"socket.core", "orvane.x", "Orvane.x", "libpdebug"}) {
        SCOPED_TRACE(path);
        // CustomLoader rewrites its argument in place, so it gets a copy and `path` keeps the
        // dotted form for the require below.
        std::string rewritten = path;
        EXPECT_FALSE(LuaManager::CustomLoader(rewritten));
        EXPECT_EQ(Eval("pcall(require, '" + path + "')"), "false") << "only the standard loaders were asked";
    }
    // The standard loaders still answer: a preload entry is found before the bundles.
    EXPECT_EQ(Eval("(function() package.preload['socket.core'] = function() return 'pre' end "
                   "return require('socket.core') end)()"),
              "pre");
}

TEST_F(LuaManagerTest, ModulesWithoutABundleAreLoggedAndReportedNotFound) {
    WriteRecordingStart();
    Manager().StartGame();
    ScopedLogCapture cap;
    const std::string message = Eval("select(2, pcall(require, 'Game_X.Lua.Main'))");
    // The bundle name is the first part of the path in lower case, while the file path keeps the
    // case the script used.
    EXPECT_EQ(cap.Count(LogLevel::Info, "not find moduleName = game_x  filePath = Game_X/Lua/Main.lua"), 1u);
    // The loader only reports none, so the error the script sees is the usual one from Lua's
    // require.
    EXPECT_NE(message.find("module 'Game_X.Lua.Main' not found"), std::string::npos) << message;
}

TEST_F(LuaManagerTest, AScriptMissingFromALoadedBundleIsNoneWithoutALogLine) {
    WriteRecordingStart();
    Manager().StartGame();
    ScopedLogCapture cap;
    std::string path = "Start.Lua.Missing";
    EXPECT_FALSE(LuaManager::CustomLoader(path));
    // The path is rewritten even when nothing is found. Only a missing bundle is worth a log line;
    // here the start bundle is open and just lacks the script.
    EXPECT_EQ(path, "Start/Lua/Missing.lua");
    EXPECT_EQ(cap.Count(LogLevel::Info), 0u);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(LuaManagerTest, SimulationReadsTheScriptsFolderAndSkipsBundles) {
    // Must be on before StartGame, which then finds the main module as a plain file under
    // AssetPackage and opens no bundle.
    Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    TestSupport::Put(package.path() / "AssetPackage" / "Start" / "Lua" / "GameMain.lua",
                           "GameMain = {Start = function(p) simulated = true end}");
    Manager().StartGame();
    EXPECT_EQ(Eval("simulated"), "true");
    EXPECT_TRUE(LuaManager::abDict.empty());
    // An explicit load does nothing in this mode either, so the dictionary stays empty.
    Manager().LoadLuaAssetBundle("start");
    EXPECT_TRUE(LuaManager::abDict.empty());
    std::string path = "Start.Lua.Nothing";
    EXPECT_FALSE(LuaManager::CustomLoader(path));
}

TEST(LuaManagerLoader, AFailureInsideTheLoaderIsCaughtAndLogged) {
    // Without a runtime the data path cannot be read; the loader reports none with its line.
    ASSERT_EQ(Engine::Runtime::TryCurrent(), nullptr);
    Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    std::string path = "A.B";
    ScopedLogCapture cap;
    EXPECT_FALSE(LuaManager::CustomLoader(path));
    // The flag is static and this test has no fixture to put it back, so it would stay on after
    // the test.
    Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    // The rewriting happens before the step that fails, which is why the log line also carries the
    // slashed path.
    EXPECT_EQ(path, "A/B.lua");
    // The Chinese part says that loading the lua file failed. It is matched as it stands, so the
    // message and this text must change together.
    EXPECT_EQ(cap.Count(LogLevel::Error, "加载lua文件失败 filePath = A/B.lua"), 1u);
}

// ---- module bundles --------------------------------------------------------------------------

TEST_F(LuaManagerTest, ModuleNamesAreLowerCasedIntoOneEntry) {
    WriteModule("game_slots", {{"Game_Slots/Main.lua", "return {}"}});
    Manager().LoadLuaAssetBundle("Game_Slots");
    ASSERT_EQ(LuaManager::abDict.size(), 1u);
    // Kept to compare identity: loading the same module again under another spelling must leave
    // the very same bundle object in place.
    Engine::AssetBundle* first = LuaManager::abDict.at("game_slots").Get();
    ScopedLogCapture cap;
    Manager().LoadLuaAssetBundle("game_slots");
    EXPECT_EQ(LuaManager::abDict.size(), 1u);
    EXPECT_EQ(LuaManager::abDict.at("game_slots").Get(), first);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u) << "the file was not opened twice";
}

TEST_F(LuaManagerTest, AMissingOrUnsafeModuleBundleIsLoggedAndNotRegistered) {
    const std::string base = Orvane::AssetBundleMgr::LoadABPath;
    for (const std::string name : {"missing", "../outside", "/abs", ""}) {
        SCOPED_TRACE(name);
        ScopedLogCapture cap;
        Manager().LoadLuaAssetBundle(name);
        // The Chinese part says that loading the module failed. The name goes into the path
        // unchanged, so "/abs" gives "/luabytes//abs" and the empty name leaves a path that ends
        // in a slash.
        EXPECT_EQ(cap.Count(LogLevel::Info, "------模块加载失败----- loadPath = " + base + "/luabytes/" + name), 1u);
        EXPECT_TRUE(LuaManager::abDict.empty());
    }
}

TEST_F(LuaManagerTest, UnloadingAModuleFreesItsBundleAndScripts) {
    WriteModule("game_a", {{"Game_A/Main.lua", "return {a = 1}"}});
    Manager().LoadLuaAssetBundle("game_a");
    // A second reference, held across the unload. It must read empty afterwards, which shows that
    // a Ref does not keep the bundle alive.
    Engine::Ref<Engine::AssetBundle> bundle = LuaManager::abDict.at("game_a");
    std::string path = "Game_A.Main";
    ASSERT_TRUE(LuaManager::CustomLoader(path));
    // Unloading lower-cases the name just as loading does, so "GAME_A" finds the entry "game_a".
    Manager().UnLoadLuaAssetBundle("GAME_A");
    EXPECT_TRUE(LuaManager::abDict.empty());
    EXPECT_FALSE(bundle);
    Manager().UnLoadLuaAssetBundle("game_a");  // nothing left: no effect
    Manager().LoadLuaAssetBundle("game_a");    // and it opens again
    EXPECT_EQ(LuaManager::abDict.size(), 1u);
}

// ---- DoFile, Require, GetGlobalFunction -----------------------------------------------------

TEST_F(LuaManagerTest, DoFileReturnsTheChunksTableOnly) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}"},
                          {"Start/Lua/T.lua", "return {v = 7}"},
                          {"Start/Lua/N.lua", "return 7"},
                          {"Start/Lua/E.lua", "error('in dofile')"}});
    EXPECT_FALSE(Manager().DoFile("Start.Lua.T")) << "no environment yet";
    Manager().StartGame();
    EXPECT_EQ(Manager().DoFile("Start.Lua.T").Type(), LUA_TTABLE);
    // A chunk that returns something other than a table, like the 7 here, gives the same empty
    // result as a script that is not found.
    EXPECT_FALSE(Manager().DoFile("Start.Lua.N"));
    EXPECT_FALSE(Manager().DoFile("Start.Lua.Missing"));
    EXPECT_THROW(Manager().DoFile("Start.Lua.E"), Engine::ScriptError) << "errors reach the caller";
}

TEST_F(LuaManagerTest, RequireAnswersNone) {
    WriteRecordingStart();
    EXPECT_FALSE(Manager().Require("Start.Lua.GameMain"));
    Manager().StartGame();
    // The answer is empty even for modules that exist and load, so callers cannot use it to tell
    // whether a module was found.
    for (const std::string path : {"Start.Lua.GameMain", "pb", "", "x"}) EXPECT_FALSE(Manager().Require(path)) << path;
}

TEST_F(LuaManagerTest, GetGlobalFunctionFindsFunctionsAtDottedPaths) {
    // The argument is extra Lua that runs along with the recording script. Meta has no fields of
    // its own and borrows those of A, while a lookup of any key in Bad raises an error.
    WriteRecordingStart("\nA = {B = {C = function() end, D = 5}}\nMeta = setmetatable({}, {__index = A})"
                        "\nBad = setmetatable({}, {__index = function() error('no lookups here') end})");
    Manager().StartGame();
    EXPECT_TRUE(Manager().GetGlobalFunction("Meta.B.C")) << "lookups go through __index";
    EXPECT_TRUE(Manager().GetGlobalFunction("Meta", "B.C"));
    // An error raised by a script's __index reaches the caller as ScriptError; it is not turned
    // into "not found".
    EXPECT_THROW(Manager().GetGlobalFunction("Bad.x"), Engine::ScriptError);
    EXPECT_TRUE(Manager().GetGlobalFunction("A.B.C"));
    EXPECT_TRUE(Manager().GetGlobalFunction("A", "B.C"));
    EXPECT_TRUE(Manager().GetGlobalFunction("GameMain", "Start"));
    EXPECT_FALSE(Manager().GetGlobalFunction("A.B.D")) << "not a function";
    EXPECT_FALSE(Manager().GetGlobalFunction("A.X.C"));
    EXPECT_FALSE(Manager().GetGlobalFunction("Nope", "C"));
    // A.B.D is the number 5, so the path cannot go further; the result is empty and no error is
    // raised.
    EXPECT_FALSE(Manager().GetGlobalFunction("A.B.D", "x")) << "not a table";
}

// ---- app events and the GameMain contract ----------------------------------------------------

TEST_F(LuaManagerTest, AClassLikeGameMainIsStartedThroughItsMetatable) {
    // GameMain itself is an empty table here. Start and the focus handler sit in Base, so a raw
    // lookup that skips the metatable would find neither.
    WriteModule("start", {{"Start/Lua/GameMain.lua", R"lua(
local Base = {}
function Base.Start(p) started = p end
function Base.OnApplicationFocus(f) focused = f end
GameMain = setmetatable({}, {__index = Base}))lua"}});
    LuaManager::gameParamProvider = [] { return std::string("slots"); };
    Manager().StartGame();
    runtime.SendApplicationFocus(true);
    EXPECT_EQ(Eval("started"), "slots");
    EXPECT_EQ(Eval("focused"), "true");
}

TEST_F(LuaManagerTest, NoScriptCallsBeforeStartGame) {
    WriteRecordingStart();
    // The manager exists from here on, but without StartGame it has no environment, so every event
    // below must pass without effect.
    Manager();
    ScopedLogCapture cap;
    runtime.SendApplicationFocus(false);
    runtime.SendApplicationQuit();
    runtime.Step(0.02f);
    Manager().OnReceivedMessage("x");
    EXPECT_FALSE(Manager().luaEnv);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(LuaManagerTest, QuitAndFocusReachGameMain) {
    WriteRecordingStart();
    Manager().StartGame();
    runtime.SendApplicationFocus(false);
    runtime.SendApplicationFocus(true);
    runtime.SendApplicationQuit();
    EXPECT_EQ(Calls(), "Start:,Focus:false,Focus:true,Quit");
}

TEST_F(LuaManagerTest, FocusIsLookedUpOnEveryEvent) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", "calls = {} GameMain = {Start = function() end}"}});
    Manager().StartGame();
    runtime.SendApplicationFocus(true);  // no handler yet: nothing
    // Adds the handler after start-up. The first event found none, the second runs "one" and the
    // third runs "two"; a handler cached at start or at first use would give a different list.
    Manager().SafeDoString("function GameMain.OnApplicationFocus(f) calls[#calls + 1] = 'one' end");
    runtime.SendApplicationFocus(true);
    Manager().SafeDoString("function GameMain.OnApplicationFocus(f) calls[#calls + 1] = 'two' end");
    runtime.SendApplicationFocus(false);
    EXPECT_EQ(Calls(), "one,two");
}

TEST_F(LuaManagerTest, QuitErrorsAreSwallowedAndFocusErrorsReachTheFrameLog) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", R"lua(
GameMain = {Start = function() end}
function GameMain.OnApplicationQuit() error('quit failed') end
function GameMain.OnApplicationFocus() error('focus failed') end)lua"}});
    Manager().StartGame();
    ScopedLogCapture cap;
    runtime.SendApplicationQuit();
    // The manager catches the quit error and logs it under its own label. The focus error leaves
    // the manager and is logged by the engine, so only its text is checked below.
    EXPECT_EQ(cap.Count(LogLevel::Error, "script error in GameMain.OnApplicationQuit: "), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, "quit failed"), 1u);
    runtime.SendApplicationFocus(true);
    EXPECT_EQ(cap.Count(LogLevel::Error, "focus failed"), 1u) << "the engine logs what escapes the callback";
}

TEST_F(LuaManagerTest, ReceivedMessagesArePassedAsTextUnchanged) {
    WriteRecordingStart();
    Manager().StartGame();
    // These texts would break, or run as code, if the message were pasted into Lua source: quotes,
    // ends of long strings, backslashes, a closed call. The one with a zero byte is built with its
    // length of 10, because a plain C string would stop after "nul".
    const std::vector<std::string> texts = {
        "plain", "with \"double\" and 'single' quotes", "closes ]] and ]=] long strings", "back\\slash\nnew line",
        "'); os.exit(1) --", std::string("nul\0inside", 10), ""};
    for (const std::string& text : texts) {
        Manager().OnReceivedMessage(text);
        lua_State* L = Manager().luaEnv->L();
        lua_getglobal(L, "received");
        std::size_t length = 0;
        // The length is asked for because the text may hold a zero byte. The pointer is only good
        // while the value is on the stack, so the pop comes after the comparison.
        const char* got = lua_tolstring(L, -1, &length);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got, length), text);
        lua_pop(L, 1);
    }
}

TEST_F(LuaManagerTest, OptionalContractFunctionsMayBeAbsent) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}"}});
    Manager().StartGame();
    EXPECT_TRUE(Manager().gameStarted);
    ScopedLogCapture cap;
    Manager().OnReceivedMessage("x");
    runtime.SendApplicationFocus(false);
    runtime.SendApplicationQuit();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "GameMain.OnReceivedMessage is not defined"), 1u) << "a message was lost";
}

TEST_F(LuaManagerTest, HostStartedCallsNameThemselvesInTheirErrors) {
    WriteModule("start", {{"Start/Lua/GameMain.lua", R"lua(
GameMain = {Start = function() end}
function GameMain.OnReceivedMessage(text) error('bad message ' .. text) end)lua"}});
    Manager().StartGame();
    ScopedLogCapture cap;
    Manager().OnReceivedMessage("x");
    Manager().SafeDoString("local a = nil; a.b = 1");
    Manager().SafeDoString("print('from', 'print', 1, nil)");
    EXPECT_EQ(cap.Count(LogLevel::Error, "script error in GameMain.OnReceivedMessage: "), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad message x"), 1u);
    // The name shows up twice: first as the label of the host call, then as the chunk name that
    // Lua puts before the line number.
    EXPECT_EQ(cap.Count(LogLevel::Error, "script error in LuaManager.SafeDoString: LuaManager.SafeDoString:1:"), 1u);
    EXPECT_FALSE(cap.Contains("[string")) << "no chunk shows as a bare string";
    // Lua's print puts tabs between its arguments and writes nil as a word, and the host log must
    // keep that form.
    EXPECT_EQ(cap.Count(LogLevel::Info, "from\tprint\t1\tnil"), 1u) << "print writes to the host log";
}

// ---- frames and restart ------------------------------------------------------------------------

TEST_F(LuaManagerTest, EachFrameTicksTimersThenPumpsTheNetwork) {
    WriteRecordingStart();
    auto journal = std::make_shared<std::vector<std::string>>();
    Manager().StartGame();
    Manager().SetNetWork(std::make_shared<PumpRecorder>(journal));
    // A delay of 0 does not fire inside AddDelay; the callback waits for the next frame.
    Orvane::LuaTimer::AddDelay(0, [journal](int) { journal->push_back("timer"); });
    runtime.Step(0.02f);
    EXPECT_EQ(*journal, (std::vector<std::string>{"timer", "network"}));
}

TEST_F(LuaManagerTest, TimersRunOnUnscaledTime) {
    WriteRecordingStart();
    Manager().StartGame();
    int fired = 0;
    // At scale 0 the scaled game time stands still, so the timer can only fire if it is driven by
    // real frame time.
    Engine::Time::SetTimeScale(0.0f);
    Orvane::LuaTimer::AddDelay(0, [&fired](int) { ++fired; });
    runtime.Step(0.02f);
    // The scale is global to the engine, so it goes back to normal right after the one frame that
    // needs it.
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(LuaManagerTest, AfterResetNoTimerFiresAndTheNetworkIsNotPumped) {
    WriteRecordingStart();
    auto journal = std::make_shared<std::vector<std::string>>();
    Manager().StartGame();
    Manager().SetNetWork(std::make_shared<PumpRecorder>(journal));
    const int id = Orvane::LuaTimer::AddDelay(0, [journal](int) { journal->push_back("timer"); });
    Manager().Reset();
    EXPECT_TRUE(LuaManager::abDict.empty());
    EXPECT_TRUE(Manager().reset);
    EXPECT_FALSE(Manager().luaEnv);
    // The timer is due and the client is still set, yet five frames reach neither, because after
    // Reset the manager no longer ticks timers or pumps the network.
    runtime.StepFrames(5, 0.02f);
    EXPECT_TRUE(journal->empty());
    EXPECT_TRUE(Orvane::LuaTimer::Service().IsLive(id)) << "Reset leaves the timer service alone";
    runtime.SendApplicationQuit();
    runtime.SendApplicationFocus(true);  // no environment: nothing to reach
    // Reset did not remove the timer, so the test takes it out of the service itself.
    Orvane::LuaTimer::Delete(id);
}

TEST_F(LuaManagerTest, RestartReloadsTheStartBundleAndTheEventsReachTheScriptsAgain) {
    WriteRecordingStart();
    Manager().StartGame();
    Manager().Reset();
    EXPECT_TRUE(LuaManager::abDict.empty());
    // Reset emptied the dictionary, so this start has to open the bundle again and build a new
    // environment from it.
    Manager().StartGame();
    EXPECT_EQ(LuaManager::abDict.count("start"), 1u);
    EXPECT_FALSE(Manager().reset);
    runtime.SendApplicationFocus(true);
    runtime.SendApplicationQuit();
    EXPECT_EQ(Calls(), "Start:,Focus:true,Quit") << "a fresh environment that gets the app events";
}

TEST_F(LuaManagerTest, DisposeDropsTheEnvironment) {
    WriteRecordingStart();
    Manager().StartGame();
    Orvane::LuaRef kept = Manager().GetGlobalFunction("GameMain.Start");
    // The reference must be live at this point, or its being empty after Dispose would show
    // nothing.
    ASSERT_TRUE(kept);
    Manager().Dispose();
    EXPECT_FALSE(Manager().luaEnv);
    EXPECT_FALSE(kept) << "references read empty once their environment is gone";
    EXPECT_FALSE(Manager().reset) << "Dispose is not a restart";
    Manager().SafeDoString("x = 1");  // no environment: nothing
}

// ---- the XOR codec ---------------------------------------------------------------------------

TEST_F(LuaManagerTest, XorCodecAppliesTheKeyCyclically) {
    // Shorter than the 20 bytes below, so the key has to wrap. Byte 14 is 14 * 7 = 98 and meets
    // the first character again: 98 ^ 65 ('A') = 35.
    LuaManager::secretKey = "ABCDEFGHIJKLMN";  // 14 characters
    std::vector<std::uint8_t> bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> original = bytes;
    LuaManager::Decrypt(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], original[i] ^ static_cast<std::uint8_t>("ABCDEFGHIJKLMN"[i % 14])) << i;
    // XOR with the same key undoes itself, so Decrypt serves for both directions.
    LuaManager::Decrypt(bytes);
    EXPECT_EQ(bytes, original) << "twice restores the input";
    std::vector<std::uint8_t> empty;
    LuaManager::Decrypt(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(LuaManagerTest, XorCodecUsesTheLow8BitsOfEachKeyCharacter) {
    // U+00E9, U+20AC, then U+1F600 (two UTF-16 characters: D83D DE00).
    LuaManager::secretKey = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Zero bytes XORed with the key give the key bytes themselves, so the result shows directly
    // what the codec takes from each character.
    std::vector<std::uint8_t> bytes(5, 0);
    LuaManager::Decrypt(bytes);
    // The key is nine UTF-8 bytes but four UTF-16 characters: 00E9, 20AC, D83D and DE00. Their low
    // bytes are E9, AC, 3D and 00, and the fifth byte starts over with E9.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xE9, 0xAC, 0x3D, 0x00, 0xE9}));
}

TEST_F(LuaManagerTest, XorCodecWithoutAKeyLeavesTheBytesAndWarns) {
    LuaManager::secretKey.clear();
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    ScopedLogCapture cap;
    LuaManager::Decrypt(bytes);
    // A missing key is not treated as a failure that clears or drops the data; the caller gets its
    // bytes back as they were, and the warning is the sign in the log.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no secretKey"), 1u);
}

}  // namespace
