// The boot's script surface (GameLaunch, DownLoadTaskManager, GloablVersionTool) through
// the binder, and the download components held by templates.
#include <gtest/gtest.h>

#include <memory>

#include "GameLaunchTestSupport.h"
#include "boot/DownLoadGame.h"
#include "boot/InitDownLoadGame.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "script/LuaEnv.h"

namespace LaunchTest {
namespace {

// Runs Lua chunks against the live boot objects and the download types, then checks from C++ what
// the scripts caused. The script environment is created after the base set-up and dropped before
// the base tear-down, so it never outlives what the base fixture provides. Run expects no
// exception, so a Lua assert that fails inside a chunk fails the test. Chunks of one test share
// their globals through that environment.
class GameLaunchScriptTest : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        env = Orvane::LuaEnv::Create();
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override {
        env.reset();
        LaunchFixture::TearDown();
    }
    void Run(const char* chunk) { EXPECT_NO_THROW(env->DoString(chunk, "test")); }

    std::unique_ptr<Orvane::LuaEnv> env;
};

TEST_F(GameLaunchScriptTest, ScriptsReadTheFieldsAndRestartTheBoot) {
    WritePackage();
    MakeScene();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    // Closed first, so that the screen can only be active below because the script's calls showed
    // it again.
    launch->uiLoading->Close();
    Run(R"lua(
        local launch = Host.Orvane.UpdateManager.Instance.gameLaunch
        assert(launch.uiloadingPath == "uiinitloading")
        assert(launch.uiLoading ~= nil and launch.scaler ~= nil)
        launch:UpdateAppVersion(Host.Orvane.AppVersionConfig(), function() end, function() end)
        launch:Restar()
    )lua");
    EXPECT_TRUE(launch->uiLoading->sceneObject()->activeSelf());
    EXPECT_TRUE(launch->uiLoading->tipsPanel->activeSelf()) << "the app-version dialog";
    // The first start logged one line, so a count of 2 means the restart went through to the
    // scripts again.
    ASSERT_TRUE(StepUntil([&] { return log.Count(Engine::LogLevel::Info, "StarGame") == 2; }));
}

TEST_F(GameLaunchScriptTest, VersionToolAndSingleDownloadsAreScriptVisible) {
    // The chunk leaves code global on purpose: a local would end with the chunk, and the second
    // Run has to read it.
    Run(R"lua(
        assert(Host.Orvane.GloablVersionTool.NeedCopy() == true)   -- empty data folder
        assert(Host.Orvane.GloablVersionTool.GetRemoreVersionFileInfo("a") == nil)
        code = nil
        Host.Orvane.DownLoadTaskManager.Instance:AddTask("http://127.0.0.1:1", "not/listed", nil,
            function(c) code = c end, function() code = -1 end)
    )lua");
    // Reported on the next frame, without a request.
    runtime.Step(0.02f);
    // The second assert argument puts the received value in the failure text; -1 there means the
    // other callback ran.
    Run("assert(code == Host.Orvane.EUpdateError.NetError, tostring(code))");
}

TEST_F(GameLaunchScriptTest, TemplatesHoldTheDownloadComponents) {
    const auto document = Engine::TemplateDocument::Parse(R"({"name": "Downloads", "components": [
        {"type": "Orvane::InitDownLoadGame"},
        {"type": "Orvane::DownLoadGame", "gameName": "game_fruit"}]})",
                                                          "downloads");
    Engine::SceneObject* made = Engine::Instantiate(*document);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetComponent<Orvane::InitDownLoadGame>(), nullptr);
    // Fatal on null, because the next line dereferences the component.
    ASSERT_NE(made->GetComponent<Orvane::DownLoadGame>(), nullptr);
    EXPECT_EQ(made->GetComponent<Orvane::DownLoadGame>()->gameName, "game_fruit");
}

}  // namespace
}  // namespace LaunchTest
