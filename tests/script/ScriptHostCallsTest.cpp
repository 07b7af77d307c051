// Host calls as the running host's scripts make them: the form POST to a real HTTP server,
// timer handlers that return nothing, and the package's built-in scripts through LuaAsset.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "script/LuaAsset.h"
#include "script/LuaTimer.h"
#include "script/ScriptHostFixture.h"
#include "script/XXTEA.h"

namespace {

using Engine::LogLevel;

class ScriptHostCallsTest : public ScriptTest::ScriptHostTest {
protected:
    void SetUp() override {
        LuaAsset::builtInLoader = nullptr;
        Orvane::LuaTimer::init();
        WriteModule("start", {{"Start/Lua/GameMain.lua", "GameMain = {Start = function() end}"}});
        Manager().StartGame();
        ASSERT_EQ(Eval("GameMain ~= nil"), "true");
    }
    void TearDown() override {
        LuaAsset::builtInLoader = nullptr;
        LuaAsset::decodeKey.clear();
        Orvane::LuaTimer::init();
    }

    /// Steps frames until `expression` is true; false after 60 s of wall-clock time.
    bool StepUntil(const std::string& expression) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Eval(expression) != "true") {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.Step(0.02f);
            std::this_thread::yield();
        }
        return true;
    }

    void WritePackageFile(const std::string& relative, const std::string& bytes) {
        const auto file = package.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

TEST_F(ScriptHostCallsTest, FormPostTakesAScriptTable) {
    httplib::Server server;
    std::mutex mutex;
    std::string body;
    server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        body = req.body;
        res.set_content("accepted", "text/plain");
    });
    server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    Manager().SafeDoString("local http = Host.Orvane.HttpTool.Instance\n"
                           "http.netHttpPostContent = function(text) posted = text end\n"
                           "http:HttpPost('http://127.0.0.1:" + std::to_string(port) + "/form', {b = 'x&y', a = '1'})");
    const bool answered = StepUntil("posted ~= nil");
    server.stop();
    serving.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(Eval("posted"), "accepted");
    std::lock_guard lock(mutex);
    EXPECT_EQ(body, "a=1&b=x%26y");
}

TEST_F(ScriptHostCallsTest, TimerHandlerReturningNothingEndsItsTimerWithoutAnError) {
    Engine::ScopedLogCapture cap;
    Manager().SafeDoString("runs = 0\n"
                           "id = Host.LuaTimer.Add(0, 20, function() runs = runs + 1 end)\n"
                           "kept = Host.LuaTimer.Add(0, 20, function() kept_runs = (kept_runs or 0) + 1 return true end)");
    for (int i = 0; i < 5; ++i) Orvane::LuaTimer::tick(0.02);
    EXPECT_EQ(Eval("runs"), "1");
    EXPECT_EQ(Eval("kept_runs"), "3");  // steps 1, 3 and 5: a period of 20 ms takes two steps
    EXPECT_FALSE(Orvane::LuaTimer::Service().IsLive(std::stoi(Eval("id"))));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(ScriptHostCallsTest, LuaAssetRequireReadsThePackagesBuiltInScripts) {
    LuaAsset::decodeKey = "built-in-key";
    WritePackageFile("Resources/lua/plain.lua", "return 'plain'");
    const auto sealed = Security::XXTEA::Encrypt(std::string_view("return 'sealed'"), LuaAsset::decodeKey);
    WritePackageFile("Resources/lua/utility/sealed.lua.bytes", std::string(sealed.begin(), sealed.end()));
    Manager().StartGame();  // the loader is installed with the environment
    EXPECT_EQ(Eval("Host.LuaAsset.Require('plain')"), "return 'plain'");
    EXPECT_EQ(Eval("Host.LuaAsset.Require('sealed')"), "return 'sealed'");
    EXPECT_EQ(Eval("Host.LuaAsset.Require('missing')"), "nil");
}

}  // namespace
