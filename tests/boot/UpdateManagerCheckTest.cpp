// The update check against a real content server: version list, manifest, queue, the
// failure counter, malformed answers, package mode and the hand-over to the download.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateManagerTestSupport.h"
#include "boot/ChannelVersion.h"
#include "boot/PathUtil.h"
#include "engine/platform/DeviceProfile.h"

namespace {

using namespace UpdateTest;
using DownloadTest::Behaviour;
using Engine::LogLevel;
using Orvane::ChannelVersion;

// Puts the manager into remote mode on channel 7 before each test. A failed assertion in SetUp
// keeps the test body from running, so no test works with a configuration that did not load.
class UpdateCheckTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        WriteConfig(RemoteConfig(7));
        ASSERT_TRUE(LoadConfig());
    }
    // Gives an empty list both for an absent queue and for an empty one; a test that must tell
    // them apart looks at has_value itself.
    std::vector<std::string> QueuedPaths() {
        std::vector<std::string> paths;
        if (manager()->needDownLoadQueue)
            for (const auto& e : *manager()->needDownLoadQueue) paths.push_back(e->path);
        return paths;
    }
    // Ends right before the time value, which differs from run to run, so it serves as the fixed
    // leading part to look for in a log line.
    std::string VersionListUrl() const { return server.Url(Root() + "/version.txt?time="); }
    // The query of the manifest address carries encoded spaces around the equals sign, unlike the
    // one of the version list. It too stops before the changing value.
    std::string ManifestUrl(const std::string& version) const {
        return server.Url(Root() + "/" + version + "/versions.csv?time%20=%20");
    }
};

// Used as local and as published content alike, which leaves a check with no file to fetch
// whatever the version numbers say.
const std::vector<Line> kCurrent = {{"a.bundle", "aaaa", "1.0.1"}, {"luabytes/main.bytes", "main", "1.0.1"}};

// The entry for channel 3 is passed over despite its higher number, since the manager is on
// channel 7. The latest version becomes 1.0.2, but as no file differs the result still reports the
// local 1.0.1.
TEST_F(UpdateCheckTest, NothingToUpdateReportsTheLocalVersion) {
    HaveLocally("1.0.1", kCurrent);
    Publish(R"([{"channel": 3, "version": "9.9.9"}, {"channel": 7, "version": "1.0.2"}])", "1.0.2",
            ManifestText("1.0.2", kCurrent));
    manager()->openLog = true;
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->needUpdate);
    EXPECT_EQ(r->version, "1.0.1");
    EXPECT_EQ(r->size, 0u);
    EXPECT_EQ(r->error, EUpdateError::None);
    EXPECT_EQ(manager()->latestVersion, "1.0.2");
    // With nothing to fetch the queue is absent, not present and empty.
    EXPECT_FALSE(manager()->needDownLoadQueue.has_value());
    EXPECT_EQ(log.Count(LogLevel::Info, "RemoteVersion URL:" + VersionListUrl()), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "channel = 7   latestVersion = 1.0.2"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "RemoteVersionURL = " + ManifestUrl("1.0.2")), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "needDownLoadQueue == null  不需要下载"), 1u);
}

// Changed and new files are queued, sub-game content and local-only files are not; the
// download then brings the data folder up to date and a second check finds nothing.
TEST_F(UpdateCheckTest, UpdateIsQueuedDownloadedAndThenCurrent) {
    HaveLocally("1.0.1", {{"a.bundle", "aaaa", "1.0.1"}, {"old.bundle", "old", "1.0.0"}});
    // The two sub-game paths differ in letter case and in depth, and both must be recognised and
    // left out of the queue.
    const std::vector<Line> latest = {{"a.bundle", "AAAAAAAAAA", "1.0.2"},
                                      {"b.bundle", "bbbbb", ""},  // empty version: the latest folder
                                      {"game_fruit/reels", std::string(100, 'f'), "1.0.2"},
                                      {"Luabytes/Game_fruit/main", "fruit", "1.0.2"}};
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", latest));
    // Just the two files expected in the queue are served. The one with an empty version is placed
    // under 1.0.2, the folder it must be fetched from.
    ServeFiles({latest[0], {"b.bundle", "bbbbb", "1.0.2"}});

    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->needUpdate);
    EXPECT_EQ(r->version, "1.0.2");
    // 10 bytes for the changed file and 5 for the new one; the sub-game files' 100 and 5 bytes are
    // not counted.
    EXPECT_EQ(r->size, 15u);
    EXPECT_EQ(r->error, EUpdateError::None);
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"a.bundle", "b.bundle"}));
    EXPECT_EQ(manager()->needDownLoadSize, 15u);

    bool success = false;
    std::vector<std::uint64_t> progress;
    manager()->StartUpdate([&](std::uint64_t cur, std::uint64_t) { progress.push_back(cur); },
                           [&] { success = true; }, [&](EUpdateError) { ADD_FAILURE() << "download failed"; });
    ASSERT_TRUE(StepUntil([&] { return success; }));
    EXPECT_EQ(Slurp(data / "a.bundle"), "AAAAAAAAAA");
    EXPECT_EQ(Slurp(data / "b.bundle"), "bbbbb");
    ASSERT_FALSE(progress.empty());
    // Progress counts bytes over the whole queue, so the last report must equal the total the
    // check announced.
    EXPECT_EQ(progress.back(), 15u);

    const std::optional<CheckResult> again = Check();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->needUpdate);
    EXPECT_EQ(again->version, "1.0.2");  // the pass gave the data folder the latest version
    EXPECT_EQ(again->error, EUpdateError::None);
    EXPECT_TRUE(manager()->FileInfoExist("b.bundle"));
}

// The first check asks for 4 + 8 = 12 bytes. One file arrives and the other keeps failing, so the
// second check must ask for the remaining 8. That works because a stored file counts as local even
// when the pass as a whole fails.
TEST_F(UpdateCheckTest, SecondCheckReportsOnlyWhatIsStillMissing) {
    HaveLocally("1.0.1", {});
    const std::vector<Line> latest = {{"a.bundle", "aaaa", "1.0.2"}, {"b.bundle", "bbbbbbbb", "1.0.2"}};
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", latest));
    server.Serve(Root() + "/1.0.2/a.bundle", "aaaa");
    server.Serve(Root() + "/1.0.2/b.bundle", "x", Behaviour{.broken = true});
    ASSERT_EQ(Check()->size, 12u);

    std::optional<EUpdateError> failed;
    // With one file failed for good the pass must end in the failure callback, and the success
    // callback must stay silent.
    manager()->StartUpdate(nullptr, [] { ADD_FAILURE() << "a file failed for good"; },
                           [&](EUpdateError e) { failed = e; });
    ASSERT_TRUE(StepUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(*failed, EUpdateError::NetError);

    const std::optional<CheckResult> again = Check();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->needUpdate);
    EXPECT_EQ(again->size, 8u);
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"b.bundle"}));
}

// List order decides, not the size of the number: without a current version 1.1 is picked although
// 1.2 follows. With 1.1 as the current version the pick moves on to 1.2. A current version is kept
// when the channel offers nothing else, and the last entry of the list is used only when there is
// no current version and no entry for the channel.
TEST(UpdateChannelVersionPick, LatestVersionRule) {
    struct Case {
        const char* name;
        std::vector<ChannelVersion> list;
        // Empty when no version has been picked yet.
        std::string current;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"first of the channel", {{3, "9.0"}, {7, "1.1"}, {7, "1.2"}}, "", "1.1"},
        {"moves past the current one", {{7, "1.1"}, {7, "1.2"}}, "1.1", "1.2"},
        {"no entry for the channel: last entry", {{3, "9.0"}, {4, "8.0"}}, "", "8.0"},
        {"only the current one: kept", {{7, "1.1"}}, "1.1", "1.1"},
        {"no entry and a current one: kept", {{3, "9.0"}}, "1.1", "1.1"},
        {"empty list", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChannelVersion::PickLatest(c.list, 7, c.current), c.expected);
    }
}

// The version picked by the first check is the current one for the second, so the same list yields
// 1.0.2 and then 1.0.3.
TEST_F(UpdateCheckTest, ChecksMoveToTheChannelsNextVersion) {
    HaveLocally("1.0.1", kCurrent);
    Publish(R"([{"channel": 7, "version": "1.0.2"}, {"channel": 7, "version": "1.0.3"}])", "1.0.2",
            ManifestText("1.0.2", kCurrent));
    // The second check asks for its manifest in another folder, which needs its own copy.
    server.Serve(Root() + "/1.0.3/versions.csv", ManifestText("1.0.3", kCurrent));
    ASSERT_EQ(Check()->error, EUpdateError::None);
    EXPECT_EQ(manager()->latestVersion, "1.0.2");
    ASSERT_EQ(Check()->error, EUpdateError::None);
    EXPECT_EQ(manager()->latestVersion, "1.0.3");
    EXPECT_EQ(server.Hits(Root() + "/1.0.3/versions.csv"), 1);
}

// 21 requests, the 21st failure is reported; the counter stays at the limit, so the next
// check reports its first failure at once; a good version list then reaches the manifest,
// which resets the counter.
TEST_F(UpdateCheckTest, VersionListFailureCounter) {
    HaveLocally("1.0.1", kCurrent);
    server.Serve(Root() + "/version.txt", "down", Behaviour{.broken = true});
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->needUpdate);
    // A failed check reports an empty version, not the local 1.0.1.
    EXPECT_EQ(r->version, "");
    EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
    EXPECT_EQ(server.Hits(Root() + "/version.txt"), 21);
    // The counter stops at 20 while 21 requests were sent: the first try is not a retry.
    EXPECT_EQ(manager()->curHttpRetryCount, 20);

    ASSERT_EQ(Check()->error, EUpdateError::HttpUrlError);
    // One request more than before, because the counter still stood at its limit and left no
    // retry.
    EXPECT_EQ(server.Hits(Root() + "/version.txt"), 22);

    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", kCurrent));
    ASSERT_EQ(Check()->error, EUpdateError::None);
    EXPECT_EQ(manager()->curHttpRetryCount, 0);
}

// The platform folder comes from the device: a tree published for another platform is
// never found, and the failure line names the address and the folder asked for.
TEST_F(UpdateCheckTest, VersionListFailureNamesTheAddressAndThePlatformFolder) {
    const std::pair<Engine::RuntimePlatform, std::string> cases[] = {
        {Engine::RuntimePlatform::Android, "Android"},
        {Engine::RuntimePlatform::IPhonePlayer, "iOS"},
    };
    for (const auto& [platform, folder] : cases) {
        SCOPED_TRACE(folder);
        runtime.device().runningPlatform = platform;
        // The previous round leaves the counter at its limit; without this reset the second
        // platform would give up after one request instead of three.
        manager()->curHttpRetryCount = 0;
        // Two retries after the first try make the three hits expected below.
        manager()->HttpRetryCount = 2;
        log.Sink().Clear();
        ASSERT_EQ(Check()->error, EUpdateError::HttpUrlError);
        const std::string address = server.Url() + "/version/" + folder + "/version.txt";
        EXPECT_EQ(server.Hits("/version/" + folder + "/version.txt"), 3);
        // The address is reported once for the check as a whole, not once per request.
        EXPECT_EQ(log.Count(LogLevel::Error, "version list " + address), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "(platform folder \"" + folder + "\", the device's platform)"), 1u);
    }
}

// A retry that cannot be scheduled (the manager's object went inactive) ends the check
// with JosonError instead of leaving it unanswered.
TEST_F(UpdateCheckTest, UnschedulableRetryReportsJosonError) {
    server.Serve(Root() + "/version.txt", "down", Behaviour{.broken = true});
    std::optional<CheckResult> got;
    server.gate.Pause();  // the failure must come after the object went inactive
    // Started by hand and not through Check, because the test has to act between the request and
    // its answer.
    manager()->StartCheckUpdate([&](bool need, std::string version, std::uint64_t size, EUpdateError error) {
        got = CheckResult{need, std::move(version), size, error};
    });
    // Done while the answer is held back, so the failure handler finds the object already inactive
    // when it wants to schedule the retry.
    manager()->sceneObject()->SetActive(false);
    server.gate.Resume();
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->error, EUpdateError::JosonError);
    EXPECT_FALSE(got->needUpdate);
    EXPECT_EQ(log.Count(LogLevel::Error, "OnRequestVersionFail json error"), 1u);
    // A single hit shows that no second request went out.
    EXPECT_EQ(server.Hits(Root() + "/version.txt"), 1);
}

TEST_F(UpdateCheckTest, ManifestFailuresAreRetriedThenReported) {
    HaveLocally("1.0.1", kCurrent);
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", kCurrent));
    // Three failures and then a good answer make four requests, well within the limit, so the
    // check still succeeds.
    server.Serve(Root() + "/1.0.2/versions.csv", ManifestText("1.0.2", kCurrent), Behaviour{.failFirst = 3});
    ASSERT_EQ(Check()->error, EUpdateError::None);
    EXPECT_EQ(server.Hits(Root() + "/1.0.2/versions.csv"), 4);

    manager()->openLog = true;
    // Serving the path again starts its hit count over: the expectation below is 21, not 4 + 21 =
    // 25.
    server.Serve(Root() + "/1.0.2/versions.csv", "x", Behaviour{.broken = true});
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
    EXPECT_EQ(server.Hits(Root() + "/1.0.2/versions.csv"), 21);  // the counter restarted at 0
    // One line for each failed request, the last one included.
    EXPECT_EQ(log.Count(LogLevel::Info, "OnRequestVersionInfoFail"), 21u);
}

// A version list or manifest that is not one: an error line naming the address and the
// problem, then the failed-request path (retries, then HttpUrlError).
TEST_F(UpdateCheckTest, MalformedAnswersTakeTheNetworkErrorPath) {
    HaveLocally("1.0.1", kCurrent);
    struct Case {
        const char* name;
        std::string list;
        std::string manifest;
        // Tells which of the two addresses must be named and requested 21 times; rows that blame
        // the manifest use a good list, so that the check gets that far.
        bool listAtFault;
        // A part of the error line, enough to show that the right fault was found.
        std::string problem;
    };
    const std::string goodList = R"([{"channel": 7, "version": "1.0.2"}])";
    const std::string goodManifest = ManifestText("1.0.2", kCurrent);
    const std::vector<Case> cases = {
        {"list not JSON", "<html>portal</html>", goodManifest, true, "not JSON ("},
        {"list not an array", R"({"channel": 7})", goodManifest, true, "not a JSON array"},
        {"list entry not an object", R"([7])", goodManifest, true, "entry 0 is not an object"},
        {"list version not a string", R"([{"channel": 7, "version": 2}])", goodManifest, true,
         "entry 0: \"version\" is not a string"},
        {"list names no version", "[]", goodManifest, true, "names no content version"},
        {"manifest size not a number", goodList, "1.0.2\na.bundle,abc,big,1.0.2\n", false, "size is not"},
        {"manifest record too short", goodList, "1.0.2\na.bundle,abc\n", false, "fewer than three fields"},
        {"manifest empty", goodList, "", false, "VersionFile - incorrect format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(c.list, "1.0.2", c.manifest);
        // The log belongs to the fixture and spans all rows, so the exact counts below need it
        // emptied first.
        log.Sink().Clear();
        const std::optional<CheckResult> r = Check();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->needUpdate);
        EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
        EXPECT_GE(log.Count(LogLevel::Error, c.problem), 1u);
        if (c.listAtFault) {
            // Malformed content is logged on each attempt, so the number of lines equals the
            // number of requests.
            EXPECT_EQ(log.Count(LogLevel::Error, "version.txt " + VersionListUrl()), 21u);
            EXPECT_EQ(server.Hits(Root() + "/version.txt"), 21);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error, "versions.csv " + ManifestUrl("1.0.2")), 21u);
            EXPECT_EQ(server.Hits(Root() + "/1.0.2/versions.csv"), 21);
        }
        // A reported failure leaves the counter at its limit, and a following row with a bad list
        // would then stop after 1 request instead of 21.
        manager()->curHttpRetryCount = 0;
    }
}

// The version becomes a folder in the manifest address, and "../../etc" would climb out of the
// platform's tree. The check ends at once: no manifest is requested and the list is not asked for
// again.
TEST_F(UpdateCheckTest, VersionOutsideThePlatformRootIsRefused) {
    HaveLocally("1.0.1", kCurrent);
    server.Serve(Root() + "/version.txt", R"([{"channel": 7, "version": "../../etc"}])");
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
    EXPECT_EQ(log.Count(LogLevel::Error, "no manifest address for the content version \"../../etc\""), 1u);
    EXPECT_EQ(server.TotalHits(), 1);  // only the version list
}

// Both receivers are set and a new file is published, so the ordinary receiver would have
// something to report; in the lobby it still stays silent.
TEST_F(UpdateCheckTest, LobbyCheckCallsTheLobbyReceiverOnly) {
    HaveLocally("1.0.1", kCurrent);
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", {{"new", "n"}}));
    bool reported = false;
    bool lobby = false;
    manager()->OnIsNeedUpdate = [&](bool, std::string, std::uint64_t, EUpdateError) { reported = true; };
    manager()->inLobby = true;
    manager()->OnInLobbyUpdate = [&] { lobby = true; };
    // Called directly, which leaves the receivers set above in place for the answer.
    manager()->RequestRemoteVersion();
    ASSERT_TRUE(StepUntil([&] { return lobby; }));
    EXPECT_FALSE(reported);
    // The manifest is kept for later use although the check's result went to the lobby receiver.
    EXPECT_EQ(manager()->remoteVersionInfo->version, "1.0.2");
}

TEST_F(UpdateCheckTest, AfterEnterGameResultsGoNowhere) {
    HaveLocally("1.0.1", kCurrent);
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", ManifestText("1.0.2", kCurrent));
    bool reported = false;
    server.gate.Pause();  // the answers must come after EnterGame
    manager()->StartCheckUpdate([&](bool, std::string, std::uint64_t, EUpdateError) { reported = true; });
    manager()->EnterGame();
    server.gate.Resume();
    // No callback is expected, so there is none to wait for; the stored manifest is the sign that
    // the answers have been handled.
    ASSERT_TRUE(StepUntil([&] { return manager()->remoteVersionInfo != nullptr; }));
    EXPECT_FALSE(reported);
}

// A configuration without gameParam puts the manager into package mode, where the latest manifest
// comes from the package folder. The server address is still configured, so a stray request would
// show up in the server's hit count.
class UpdatePackageModeTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        WriteConfig(R"({"version": "1.0.5", "updateUrl": ")" + server.Url() + R"("})");  // no gameParam
        ASSERT_TRUE(LoadConfig());
        ASSERT_FALSE(manager()->IsRemoteMode());
    }
};

TEST_F(UpdatePackageModeTest, PackageManifestIsTheLatestSubGamesIncluded) {
    HaveLocally("1.0.1", {{"a.bundle", "aaaa", "1.0.1"}});
    // Three-field records, as the last field may be left out. The local and packaged a.bundle are
    // both 4 bytes long, so the MD5 has to reveal the change.
    Put(package / "versions.csv",
        "1.0.5\na.bundle," + Md5("AAAA") + ",4\ngame_fruit/reels," + Md5("fruit") + ",5\n");
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->needUpdate);
    EXPECT_EQ(r->version, "1.0.5");
    // 4 + 5 bytes: here the sub-game file counts, whereas a remote check leaves it out.
    EXPECT_EQ(r->size, 9u);
    EXPECT_EQ(r->error, EUpdateError::None);
    std::vector<std::string> paths;
    for (const auto& e : *manager()->needDownLoadQueue) paths.push_back(e->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"a.bundle", "game_fruit/reels"}));
    EXPECT_EQ(server.TotalHits(), 0);  // the content server is not asked
}

// Covers an absent manifest and one whose record is too short. Both end in the same error as a
// failed request.
TEST_F(UpdatePackageModeTest, UnreadablePackageManifestIsReported) {
    HaveLocally("1.0.1", {});
    const std::string uri = Orvane::PathUtil::FileUri(package / "versions.csv");
    // The empty string stands for no file at all, since nothing is written for it below.
    for (const char* text : {"", "1.0.5\na.bundle,abc\n"}) {
        SCOPED_TRACE(text);
        std::error_code ec;
        // Clears what the previous round or the fixture may have left; the error code overload
        // does not throw on a file system error.
        fs::remove(package / "versions.csv", ec);
        if (*text) Put(package / "versions.csv", text);
        log.Sink().Clear();
        const std::optional<CheckResult> r = Check();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
        // A single line per check, unlike the 21 of a remote manifest: the package is read once
        // and not retried.
        EXPECT_EQ(log.Count(LogLevel::Error, "versions.csv " + uri + ": "), 1u);
    }
}

}  // namespace
