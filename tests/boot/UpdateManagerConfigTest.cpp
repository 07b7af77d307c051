// The start-up configuration: defaults, every member, the log viewer switch, and what a
// missing or malformed config.txt does to the check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UpdateManagerTestSupport.h"
#include "boot/AppConfig.h"
#include "boot/PathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/text/LogViewer.h"
#include "script/LuaManager.h"

namespace {

using namespace UpdateTest;
using Engine::LogLevel;
using Orvane::AppConfig;

using UpdateConfigTest = UpdateFixture;

// Reads the manager with no LoadConfig call before it, so the values come from construction.
// Several differ from what a loaded config leaves behind: an empty object later turns channel
// 2019999 into 0 and GameParam "all" into "".
TEST_F(UpdateConfigTest, ConstructedDefaults) {
    UpdateManager* m = manager();
    EXPECT_EQ(m->remoteUrl, "");
    EXPECT_EQ(m->channel, 2019999);
    EXPECT_EQ(m->GameParam, "all");
    EXPECT_TRUE(m->IsRemoteMode());
    EXPECT_EQ(m->resVersion, "");
    EXPECT_EQ(m->latestVersion, "");
    EXPECT_EQ(m->appVersionUrl, "");
    EXPECT_EQ(m->CheckUpdateCD, 60);
    EXPECT_EQ(m->curHttpRetryCount, 0);
    EXPECT_EQ(m->HttpRetryCount, 20);
    EXPECT_FLOAT_EQ(m->retryHttpCD, 0.02f);
    EXPECT_EQ(m->needDownLoadSize, 0u);
    EXPECT_EQ(m->curDownLoadSize, 0u);
    EXPECT_FALSE(m->inLobby);
    EXPECT_FALSE(m->openLog);
    EXPECT_EQ(m->localVersionInfo, nullptr);
    EXPECT_EQ(m->remoteVersionInfo, nullptr);
    // The queue starts absent, not empty. Diff uses the same form and returns none when there is
    // nothing to fetch.
    EXPECT_FALSE(m->needDownLoadQueue.has_value());
    EXPECT_TRUE(m->downLoadDict.empty());
}

// A config that parses replaces the constructed values even where it names no member. GameParam
// drops from "all" to "", and that alone is enough to make IsRemoteMode false.
TEST_F(UpdateConfigTest, EmptyObjectKeepsConfigDefaultsAndSelectsPackageMode) {
    WriteConfig("{}");
    UpdateManager* m = manager();
    // The switch and both manifests are set to the opposite of the expected end state. Without
    // this the checks after the load would pass on values that had been false or null all along.
    m->inLobby = true;
    m->localVersionInfo = std::make_shared<VersionInfo>();
    m->remoteVersionInfo = std::make_shared<VersionInfo>();
    bool adjust = false;
    // The flag flips if the hook is called at all. The config holds no adJustToken, so LoadConfig
    // must leave the hook alone.
    m->launchAdjust = [&](const std::string&, bool) { adjust = true; };
    ASSERT_TRUE(LoadConfig());

    EXPECT_EQ(m->appConfig, AppConfig{});
    EXPECT_EQ(m->channel, 0);
    // The field keeps the raw 0 while GetChannel substitutes 2019999 for it, so code that needs a
    // usable channel has to go through the getter.
    EXPECT_EQ(m->GetChannel(), 2019999);
    EXPECT_EQ(m->resVersion, "");
    EXPECT_EQ(m->GetGameParam(), "");
    EXPECT_FALSE(m->IsRemoteMode());
    EXPECT_EQ(m->GerConnectServer(), "");
    EXPECT_EQ(m->remoteUrl, "");
    EXPECT_FALSE(m->LogIsOpen());
    EXPECT_FALSE(adjust);
    // LoadConfig clears the lobby switch and drops both manifests.
    EXPECT_FALSE(m->inLobby);
    EXPECT_EQ(m->localVersionInfo, nullptr);
    EXPECT_EQ(m->remoteVersionInfo, nullptr);
    // An empty object counts as a valid config: absent members are not errors, unlike the mistyped
    // ones in BrokenConfigFailsTheCheckUntilRepaired.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(UpdateConfigTest, FullConfigReachesEveryField) {
    // The text starts with a UTF-8 byte order mark, which the loader has to skip before parsing.
    // The mark sits in an ordinary literal because a raw string would keep the escapes as plain
    // characters. The unknown member somethingElse must be ignored without failing the load.
    WriteConfig("\xEF\xBB\xBF" R"({"channel": 2019001, "version": "1.0.3", "gameParam": "all",
        "connectServer": "10.0.0.1:9000", "updateUrl": "http://cdn.example", "openLog": true,
        "adJustToken": "tok", "isAdJustSandBox": true, "appsFlyerKey": "key",
        "appVersionUrl": "http://app.example/v", "somethingElse": [1, 2]})");
    // The viewer object has to exist under this name before LoadConfig runs, so that the openLog
    // switch has something to act on.
    Engine::SceneObject* viewer = Engine::SceneObject::Create(Engine::LogViewer::kObjectName);
    UpdateManager* m = manager();
    // Calls are collected in lists instead of flags, so comparing with a one-element list also
    // proves that each hook ran exactly once.
    std::vector<std::pair<std::string, bool>> adjust;
    std::vector<std::string> appsFlyer;
    m->launchAdjust = [&](const std::string& token, bool sandbox) { adjust.emplace_back(token, sandbox); };
    m->launchAppsFlyer = [&](const std::string& key) { appsFlyer.push_back(key); };
    ASSERT_TRUE(LoadConfig());

    EXPECT_EQ(m->channel, 2019001);
    EXPECT_EQ(m->GetChannel(), 2019001);
    EXPECT_EQ(m->resVersion, "1.0.3");
    EXPECT_EQ(m->GameParam, "all");
    EXPECT_TRUE(m->IsRemoteMode());
    EXPECT_EQ(m->GerConnectServer(), "10.0.0.1:9000");
    EXPECT_EQ(m->remoteUrl, "http://cdn.example");
    EXPECT_TRUE(m->LogIsOpen());
    EXPECT_EQ(m->appVersionUrl, "http://app.example/v");
    EXPECT_EQ(adjust, (std::vector<std::pair<std::string, bool>>{{"tok", true}}));
    EXPECT_EQ(appsFlyer, (std::vector<std::string>{"key"}));
    EXPECT_TRUE(viewer->activeSelf());
    // PlatformRoot appends "/version/Android" to updateUrl, the same path that the fixture's
    // Root() serves content under.
    EXPECT_EQ(m->PlatformRoot(), "http://cdn.example/version/Android");
    // The script host starts the scripts with this game parameter.
    ASSERT_TRUE(Orvane::LuaManager::gameParamProvider);
    EXPECT_EQ(Orvane::LuaManager::gameParamProvider(), "all");
}

// With the viewer present, openLog false must switch it off. The value "web" also shows that a
// non-empty gameParam is not enough for remote mode, which "all" does select.
TEST_F(UpdateConfigTest, LogSwitchOffDeactivatesTheViewer) {
    WriteConfig(R"({"openLog": false, "gameParam": "web"})");
    Engine::SceneObject* viewer = Engine::SceneObject::Create(Engine::LogViewer::kObjectName);
    ASSERT_TRUE(LoadConfig());
    EXPECT_FALSE(viewer->activeSelf());
    EXPECT_EQ(manager()->GameParam, "web");
    EXPECT_FALSE(manager()->IsRemoteMode());
}

// A broken config.txt is named in one error line; the boot still gets its callback, and
// every check reads the file again and reports HttpUrlError while it stays broken.
TEST_F(UpdateConfigTest, BrokenConfigFailsTheCheckUntilRepaired) {
    // One broken file and a fragment of the error line it must cause. The fragment is matched as
    // part of the line, so "missing" can give just its beginning and leave the reason open.
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        std::string problem;
    };
    // Wrong types are rejected, not converted: 7.5 is not cut to 7, and "7" is not read as a
    // number. filesPerFrame 0 has the right type but fails its lower bound of 1.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "config.txt file://"},
        {"not JSON", R"({"channel": 7,)", "not JSON ("},
        {"not an object", R"([{"channel": 7}])", "not a JSON object"},
        {"string channel", R"({"channel": "7"})", "member \"channel\" is not a 32-bit whole number"},
        {"fractional channel", R"({"channel": 7.5})", "member \"channel\" is not a 32-bit whole number"},
        {"numeric updateUrl", R"({"updateUrl": 5})", "member \"updateUrl\" is not a string"},
        {"string openLog", R"({"openLog": "yes"})", "member \"openLog\" is not a boolean"},
        {"numeric caFile", R"({"caFile": 5})", "member \"caFile\" is not a string"},
        {"no files per frame", R"({"filesPerFrame": 0})", "member \"filesPerFrame\" is below 1"},
        // A mistyped key must not turn the signature check off.
        {"short content key", R"({"contentPublicKey": "c2hvcnQ="})", "member \"contentPublicKey\" is not an Ed25519"},
        {"content key not base64", R"({"contentPublicKey": "not a key!"})", "member \"contentPublicKey\" is not an Ed25519"},
        {"server list not a list", R"({"updateUrls": "http://a"})", "member \"updateUrls\" is not an array of strings"},
        {"server list of numbers", R"({"updateUrls": [1]})", "member \"updateUrls\" is not an array of strings"},
    };
    const std::string uri = Orvane::PathUtil::FileUri(package / "config.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps one case's text from reaching the next and gives "missing"
        // its state. The error_code overload reports a failure through ec instead of throwing.
        std::error_code ec;
        fs::remove(package / "config.txt", ec);
        if (c.text) WriteConfig(*c.text);
        // Emptying the log makes the counts below start from zero for each case: 1 after
        // LoadConfig, then 2 once the check has read the file again.
        log.Sink().Clear();
        ASSERT_TRUE(LoadConfig());  // the boot goes on to its check
        EXPECT_EQ(log.Count(LogLevel::Error, "config.txt " + uri + ": "), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, c.problem), 1u);

        const std::optional<CheckResult> first = Check();
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->needUpdate);
        EXPECT_EQ(first->error, EUpdateError::HttpUrlError);
        EXPECT_EQ(log.Count(LogLevel::Error, "config.txt " + uri + ": "), 2u);  // read again
        // The check ends at the broken config, before any request goes out. The final hit count of
        // 1 relies on this, since the same server object serves the whole test.
        EXPECT_EQ(server.TotalHits(), 0);
    }

    // Repaired between two checks: the next check reads it and runs.
    WriteConfig(RemoteConfig());
    // The list entry matches channel 7 from RemoteConfig, and both manifests have no file lines,
    // so the check can finish without any content files being served.
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", {}));
    HaveLocally("1.0.1", {});
    // No LoadConfig comes between the repair and this call, so channel 7 below can only have come
    // from the check reading the file itself.
    const std::optional<CheckResult> repaired = Check();
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->error, EUpdateError::None);
    EXPECT_EQ(manager()->channel, 7);
    EXPECT_EQ(server.Hits(Root() + "/version.txt"), 1);
}

}  // namespace
