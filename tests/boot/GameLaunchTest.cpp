// The boot sequence end to end: real package and data folders, real bundle files, the
// scripts started through LuaManager, frames stepped one by one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLaunchTestSupport.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"

namespace LaunchTest {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

class GameLaunchTest : public LaunchFixture {
protected:
    /// Publishes `version` for channel 7: the package's bundle manifest (listed under
    /// `manifestVersion`) and start scripts whose GameMain.Start leaves `marker`. Returns
    /// the start scripts' line.
    Line PublishStartScripts(const std::string& version, const std::string& marker, const std::string& manifestVersion) {
        const TempDir staging;
        WriteStartBundle(staging.path() / "start", marker);
        const Line start{"luabytes/start", Slurp(staging.path() / "start"), version};
        const Line same{"manifest", Slurp(package / "manifest"), manifestVersion};
        Publish(R"([{"channel": 7, "version": ")" + version + R"("}])", version, ManifestText(version, {same, start}));
        ServeFiles({start});
        return start;
    }
};

TEST_F(GameLaunchTest, FirstStartCopiesWithProgressThenChecksAndStartsTheScripts) {
    WritePackage();
    MakeScene();
    // Must come before the wait for the scripts: it steps only until the screen exists and then
    // listens to the slider, so the copy's first values are still caught.
    RecordProgress();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); })) << "GameMain.Start never ran";

    // Screen settings and the persistent boot object.
    EXPECT_EQ(Engine::Screen::orientation(), Engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeLeft());
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeRight());
    EXPECT_FALSE(Engine::Screen::autorotateToPortrait());
    EXPECT_FALSE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::DeviceProfile::NeverSleep);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(scaler->screenMatchMode, Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    // MakeScene set this to 0.7, so 0 can only come from the boot.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.0f);
    EXPECT_EQ(launch->sceneObject()->scene()->name(), "DontDestroyOnLoad");

    // The loading screen from the package, stretched over the UI root, still up.
    ASSERT_TRUE(launch->uiLoading);
    Engine::SceneObject* screen = launch->uiLoading->sceneObject();
    // WritePackage gave the root of its loading bundle this name, which shows the folder the
    // screen was loaded from.
    EXPECT_EQ(screen->name(), "FromPackage");
    EXPECT_EQ(screen->transform()->parent(), scaler->transform());
    // Anchors on the parent's corners together with zero offsets make the rectangle exactly as
    // large as the parent.
    EXPECT_EQ(screen->rectTransform()->anchorMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(screen->rectTransform()->anchorMax(), Engine::Vector2(1, 1));
    EXPECT_EQ(screen->rectTransform()->offsetMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(screen->rectTransform()->offsetMax(), Engine::Vector2(0, 0));
    EXPECT_TRUE(screen->activeInHierarchy());
    EXPECT_FALSE(launch->uiLoading->slider->sceneObject()->activeSelf()) << "bar hidden after the copy";

    // 1 %, then i / n before each of the three files, then 100 %.
    EXPECT_THAT(progress, ElementsAre(FloatEq(0.01f), FloatEq(0.0f), FloatEq(1.0f / 3), FloatEq(2.0f / 3), FloatEq(1.0f)));
    // These are the three entries of the copy list. The loading screen is not in that list, so it
    // is not expected in the data folder.
    for (const char* file : {"manifest", "luabytes/start", "versions.csv"})
        EXPECT_EQ(Slurp(data / file), Slurp(package / file)) << file;
    // The test below stores the same key beforehand to get a start without a copy.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");

    // Copy, then the check, then the scripts.
    const long copied = LineOf("写入copy verison1.0.0");
    const long checked = LineOf("no need update");
    const long started = LineOf("StarGame");
    // LineOf gives -1 for a missing line. Without this check a missing copy line would still pass
    // the order test, since -1 is less than any position found.
    ASSERT_GE(copied, 0);
    EXPECT_LT(copied, checked);
    EXPECT_LT(checked, started);
    EXPECT_EQ(Orvane::AssetBundleMgr::LoadABPath, data.generic_string());
    EXPECT_TRUE(Orvane::AssetBundleMgr::m_AssetBundleManifest) << "bundle manifest initialised";
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(GameLaunchTest, NothingToCopyGoesStraightToTheCheck) {
    WritePackage();
    // The data folder gets the same bytes as the package and the stored version equals the
    // config's 1.0.0, so the boot finds nothing to copy.
    for (const char* file : {"manifest", "luabytes/start", "versions.csv"}) Put(data / file, Slurp(package / file));
    fs::remove(package / "FileInfos.txt");  // a copy would now fail and stop the boot
    Engine::PlayerPrefs::SetString("copyVersion", "1.0.0");
    MakeScene();
    RecordProgress();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    EXPECT_FALSE(log.Contains("写入copy verison"));
    // 0.01 is the first value the copy puts on the bar (1 of 100), so its absence shows that the
    // copy's progress never began.
    EXPECT_THAT(progress, ::testing::Not(::testing::Contains(FloatEq(0.01f))));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(GameLaunchTest, DataFolderLoadingScreenIsPreferredAndEmptyPathMeansTheDefault) {
    WritePackage();
    // Both folders now hold a bundle called uiinitloading. Only the root name differs, so the name
    // of the created object tells which one was used.
    WriteLoadingBundle(data / "uiinitloading", "FromData");
    MakeScene();
    // Set after the scene is made but before its first frame, so the boot meets the empty path and
    // has to fill in the default.
    launch->uiloadingPath = "";
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    EXPECT_EQ(launch->uiloadingPath, "uiinitloading");
    ASSERT_TRUE(launch->uiLoading);
    EXPECT_EQ(launch->uiLoading->sceneObject()->name(), "FromData");
    // The bundle was unloaded again, keeping the screen.
    for (const Engine::AssetBundle* open : Engine::AssetBundle::GetAllLoadedAssetBundles())
        EXPECT_NE(open->bundleName(), "uiinitloading");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(GameLaunchTest, RemoteUpdateDownloadsThenChecksAgainBeforeTheScripts) {
    WritePackage(RemoteConfig(7));
    for (const char* file : {"manifest", "luabytes/start", "versions.csv"}) Put(data / file, Slurp(package / file));
    Engine::PlayerPrefs::SetString("copyVersion", "1.0.0");

    // The server's 1.0.2 changes the start scripts only.
    const Line changed = PublishStartScripts("1.0.2", "Updated", "1.0.0");

    MakeScene();
    ASSERT_TRUE(StepUntil([] { return StartedWith("all", "Updated"); })) << "the downloaded scripts never started";
    EXPECT_EQ(Slurp(data / "luabytes/start"), changed.bytes);
    const long need = LineOf("need update size =");
    const long again = LineOf("no need update");
    ASSERT_GE(need, 0);
    EXPECT_LT(need, again) << "a second check follows the download";
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "StarGame"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(GameLaunchTest, FailedCheckShowsTheDialogAndConfirmChecksAgain) {
    WritePackage(RemoteConfig(7));
    for (const char* file : {"manifest", "luabytes/start", "versions.csv"}) Put(data / file, Slurp(package / file));
    Engine::PlayerPrefs::SetString("copyVersion", "1.0.0");
    // A broken reply for the version list makes the check fail, which leads to the dialog instead
    // of the scripts.
    server.Serve(Root() + "/version.txt", "", DownloadTest::Behaviour{.broken = true});
    MakeScene();
    // The pointer is tested first because the screen does not exist yet in the early frames.
    ASSERT_TRUE(StepUntil([&] { return launch->uiLoading && launch->uiLoading->tipsPanel->activeSelf(); }));
    EXPECT_FALSE(StartedWith("all"));

    // The server recovers; confirming waits a second and checks from the version list.
    Publish(R"([{"channel": 7, "version": "1.0.0"}])", "1.0.0", Slurp(package / "versions.csv"));
    launch->uiLoading->OnClickConfirm();
    ASSERT_TRUE(StepUntil([] { return StartedWith("all"); }));
    // The failed check does not log this line, so the single one comes from the retry.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "no need update"), 1u);
}

TEST_F(GameLaunchTest, RestarWhileTheScriptsRunResetsAndRunsTheStartAgain) {
    WritePackage();
    MakeScene();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    // Kept as a plain pointer so that the screen after the restart can be compared with this one.
    UIInitLoading* screen = launch->uiLoading.Get();
    screen->Close();
    // A global planted in the running environment. It can only disappear if the restart replaces
    // that environment.
    LuaManager::Instance()->SafeDoString("beforeRestart = function() end");
    // Shows that the lookup finds the function now; otherwise its absence after the restart would
    // prove nothing.
    ASSERT_TRUE(LuaManager::Instance()->GetGlobalFunction("beforeRestart"));

    UpdateManager::Instance()->Restar();
    // Checked before any frame is stepped, so Restar itself has to show the screen.
    EXPECT_TRUE(screen->sceneObject()->activeSelf()) << "the loading screen is shown again";
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    EXPECT_FALSE(LuaManager::Instance()->GetGlobalFunction("beforeRestart")) << "a fresh script environment";
    EXPECT_EQ(launch->uiLoading.Get(), screen) << "the screen is not recreated";
    // One line from the first run and one from the restarted run.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "no need update"), 2u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "StarGame"), 2u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "写入copy verison"), 1u) << "the copy is not needed again";
    EXPECT_TRUE(Orvane::AssetBundleMgr::m_AssetBundleManifest);
    // The manifest bundle could open again only because the reset unloaded it.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

// A copy that failed for a file is not recorded: the data folder's manifest leaves the
// file out, the boot goes on to the check, and the next start copies again.
TEST_F(GameLaunchTest, AFailedCopyIsNotRecordedAndTheNextStartCopiesAgain) {
    WritePackage();
    const TempDir outside;
    fs::create_directory_symlink(outside.path(), data / "luabytes");  // refused by the copy
    MakeScene();
    ASSERT_TRUE(StepUntil([&] { return launch->status.errorShown; })) << "the check after the copy never failed";
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("copyVersion"));
    EXPECT_FALSE(log.Contains("写入copy verison"));
    EXPECT_EQ(launch->status.copy.done, 1) << "only the bundle manifest was stored";
    EXPECT_EQ(launch->status.copy.total, 3);
    EXPECT_TRUE(fs::is_empty(outside.path()));
    const auto local = Orvane::VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->GetVersionFileInfo("luabytes/start")) << "the manifest lists a file that is not there";
    EXPECT_FALSE(StartedWith("local"));

    fs::remove(data / "luabytes");  // fixed; the restart stands in for the next start
    UpdateManager::Instance()->Restar();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    EXPECT_EQ(Slurp(data / "luabytes/start"), Slurp(package / "luabytes/start"));
    EXPECT_EQ(Slurp(data / "versions.csv"), Slurp(package / "versions.csv"));
    EXPECT_EQ(Engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");
    EXPECT_EQ(launch->status.copy.done, 3);
}

TEST_F(GameLaunchTest, ADataFolderThatCannotBeWrittenStopsTheBootBeforeTheCopy) {
    WritePackage();
    fs::remove_all(data);
    Put(data, "a file where the data folder should be");
    MakeScene();
    ASSERT_TRUE(StepUntil([&] { return launch->status.stopped; })) << "the boot went on";
    EXPECT_THAT(launch->status.stopReason, ::testing::StartsWith("data folder " + data.string() + " cannot be written: "));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "data folder " + data.string()), 1u);
    EXPECT_EQ(launch->status.copy.total, 0) << "no copy was started";
    for (int i = 0; i < 30; ++i) runtime.Step(0.02f);
    EXPECT_FALSE(log.Contains("need update"));
}

// The copy of a restart replaces the data folder's manifest; the check after it must diff
// from that one, not from the manifest the update manager had read before, or it keeps
// (and later writes back) MD5s of files that are no longer there.
TEST_F(GameLaunchTest, ACopyOnRestartDropsTheManifestsReadBefore) {
    WritePackage(RemoteConfig(7));
    // The server's latest is older than the package: other start scripts.
    const Line old = PublishStartScripts("0.9.0", "Old", "0.9.0");
    MakeScene();
    ASSERT_TRUE(StepUntil([] { return StartedWith("all", "Old"); }));

    Engine::PlayerPrefs::DeleteKey("copyVersion");
    UpdateManager::Instance()->Restar();
    ASSERT_TRUE(StepUntil([] { return StartedWith("all", "Old"); })) << "the server's scripts were not fetched again";
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "写入copy verison"), 2u);
    EXPECT_EQ(Slurp(data / "luabytes/start"), old.bytes);
    const std::shared_ptr<Orvane::VersionInfo> held = UpdateManager::Instance()->localVersionInfo;
    ASSERT_TRUE(held);
    for (const auto& entry : held->infoList) EXPECT_EQ(Md5(Slurp(data / entry->path)), entry->md5) << entry->path;
    EXPECT_EQ(Slurp(data / "versions.csv"), held->ToCsvText());
}

TEST_F(GameLaunchTest, PumpsTheBundleManagerEveryFrame) {
    WritePackage();
    MakeScene();
    ASSERT_TRUE(StepUntil([] { return StartedWith("local"); }));
    // Nothing but the boot component pumps the manager in this scene.
    WriteZip(data / "extra", {{"bundle.json", R"({"name": "extra", "assets": []})"}});
    // The bundle is written after the start and is not listed in the bundle manifest, so nothing
    // has loaded it before. The request alone is not taken as proof: the wait below steps frames
    // until the manager reports it as loaded.
    ASSERT_NE(Orvane::AssetBundleMgr::LoadAssetBundleSync("extra", "Test"), nullptr);
    ASSERT_TRUE(StepUntil([] { return Orvane::AssetBundleMgr::GetLoadedAssetBundle("extra") != nullptr; }));
}

// A broken package stops the boot with one error line naming the file; nothing hangs the
// frame loop and the scripts never start.
struct BrokenCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the package
    // folder comes in as the argument.
    void (*breakIt)(const fs::path& package);
    // Text that has to occur in an error line, here the name of the damaged file.
    const char* errorNames;
};

class GameLaunchBrokenTest : public LaunchFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(GameLaunchBrokenTest, StopsWithAnErrorNamingTheFile) {
    WritePackage();
    // The damage has to be done after the package is written and before the scene exists, so that
    // the first frame already meets it.
    GetParam().breakIt(package);
    MakeScene();
    ASSERT_TRUE(StepUntil([&] { return log.Count(Engine::LogLevel::Error, GetParam().errorNames) > 0; }))
        << "no error line naming " << GetParam().errorNames;
    // 60 steps of 0.02 give 1.2 seconds of further frames, in which a script start that was merely
    // late would show up.
    for (int i = 0; i < 60; ++i) runtime.Step(0.02f);
    EXPECT_FALSE(log.Contains("StarGame"));
    EXPECT_FALSE(StartedWith("local"));
}

// The loading bundle and the copy list are each tried both missing and unreadable, the config only
// unreadable. The last lambda turns the case name into the test name, which gives for example
// Package/GameLaunchBrokenTest.StopsWithAnErrorNamingTheFile/CopyListMissing.
INSTANTIATE_TEST_SUITE_P(
    Package, GameLaunchBrokenTest,
    ::testing::Values(
        BrokenCase{"LoadingBundleMissing", [](const fs::path& p) { fs::remove(p / "uiinitloading"); }, "uiinitloading"},
        BrokenCase{"LoadingBundleNotABundle", [](const fs::path& p) { Put(p / "uiinitloading", "not a zip"); },
                   "uiinitloading"},
        BrokenCase{"CopyListMissing", [](const fs::path& p) { fs::remove(p / "FileInfos.txt"); }, "FileInfos.txt"},
        BrokenCase{"CopyListNotAList", [](const fs::path& p) { Put(p / "FileInfos.txt", "{oops"); }, "FileInfos.txt"},
        BrokenCase{"ConfigUnreadable", [](const fs::path& p) { Put(p / "config.txt", "{oops"); }, "config.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LaunchTest
