// The update manager as scripts reach it through the binder.
#include <gtest/gtest.h>

#include <memory>

#include "UpdateManagerTestSupport.h"
#include "boot/BootTypes.h"
#include "script/LuaEnv.h"

namespace {

using namespace UpdateTest;

// Adds a Lua environment to the update fixture. The boot types are registered before the
// environment is created, so scripts can reach the manager under Host.Orvane.
class UpdateScriptTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        RegisterBootTypes();
        RegisterBootTypes();  // idempotent
        env = Orvane::LuaEnv::Create();
        ASSERT_NE(env, nullptr);
    }
    // Takes things down in the reverse of the set-up order, so the environment goes while the base
    // fixture is still in place.
    void TearDown() override {
        env.reset();
        UpdateFixture::TearDown();
    }
    // A failed Lua assert leaves DoString as an exception, which this turns into a test failure.
    void Run(const char* chunk) { EXPECT_NO_THROW(env->DoString(chunk, "test")); }

    std::unique_ptr<Orvane::LuaEnv> env;
};

TEST_F(UpdateScriptTest, ServicesAndFieldsAreScriptVisible) {
    // With 0 in the field, the script can see that GetChannel() reports 2019999 while m.channel
    // still reads 0.
    manager()->channel = 0;
    manager()->connectServer = "10.0.0.1:9000";
    auto local = std::make_shared<VersionInfo>();
    local->version = "1.0.1";
    local->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>("a.bundle", "m", 3, "1.0.1"));
    manager()->localVersionInfo = local;
    // The script's writes to inLobby and CheckUpdateCD are read back in C++ below. List indexes
    // follow Lua and start at 1, so infoList[1] is the only entry.
    Run(R"lua(
        local m = Host.Orvane.UpdateManager.Instance
        assert(m:GetChannel() == 2019999 and m.channel == 0)
        assert(m:GerConnectServer() == "10.0.0.1:9000")
        assert(m:GetGameParam() == "all" and m:LogIsOpen() == false)
        assert(m:FileInfoExist("a.bundle") and not m:FileInfoExist("b.bundle"))
        assert(m.localVersionInfo.version == "1.0.1")
        assert(m.localVersionInfo.infoList[1].size == 3)
        assert(Host.Orvane.EUpdateError.HttpUrlError == 2 and Host.Orvane.EUpdateError.JosonError == 5)
        m.inLobby = true
        m.CheckUpdateCD = 30
        steps = 0
        m:AddFixedUpdateCallBack(function() steps = steps + 1 end)
    )lua");
    EXPECT_TRUE(manager()->inLobby);
    EXPECT_EQ(manager()->CheckUpdateCD, 30);
    runtime.StepFrames(3, 0.1f);
    // The variable steps is a Lua global, so this later chunk can read what the callback counted.
    // Three frames of 0.1 s must give more than three fixed steps.
    Run("assert(steps > 3, 'fixed steps: ' .. steps)");
}

// The local manifest is empty, so all 10 bytes of the game are due. The asserts stand in the same
// chunk as the call, so the report must arrive before StartCheckGameUpdate returns.
TEST_F(UpdateScriptTest, SubGameCheckReportsToTheScript) {
    auto remote = std::make_shared<VersionInfo>();
    remote->version = "1.0.2";
    remote->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>("game_fruit/a", "m", 10, "1.0.2"));
    manager()->remoteVersionInfo = remote;
    manager()->localVersionInfo = std::make_shared<VersionInfo>();
    Run(R"lua(
        got = {}
        Host.Orvane.UpdateManager.Instance:StartCheckGameUpdate({"game_fruit"}, function(game, size)
            got[#got + 1] = game .. "=" .. tostring(size)
        end)
        assert(#got == 1 and got[1] == "game_fruit=10", tostring(got[1]))
    )lua");
}

}  // namespace
