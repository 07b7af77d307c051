// Single-file downloads of the scripts against a real content server, frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "boot/DownLoadTask.h"
#include "boot/DownLoadTaskManager.h"
#include "boot/EUpdateError.h"
#include "engine/core/Errors.h"
#include "engine/tasks/TaskScheduler.h"

namespace {

using namespace DownloadTest;
using Engine::LogLevel;
using Orvane::DownLoadTask;
using Orvane::DownLoadTaskManager;
using Orvane::EUpdateError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The error callback reports a plain 32-bit integer, so the enum values are cast once here and
// compared directly with what the callback recorded.
constexpr std::int32_t kNetError = static_cast<std::int32_t>(EUpdateError::NetError);
constexpr std::int32_t kMd5Error = static_cast<std::int32_t>(EUpdateError::MD5Error);

// Drives one download at a time. A test lists and serves a file with Publish, Add hands its path
// to the manager and steps frames, and the callbacks append to the vectors below, which the test
// reads once Add returns. The vectors grow over a whole test, so one that calls Add repeatedly has
// to clear what it checks anew.
class SingleDownloadTest : public DownloadFixture {
protected:
    /// Base address of AddTask: the version folder of the latest content.
    std::string Base() const { return Root() + "/" + kLatest; }

    /// AddTask for `path`; steps until the manager's routine for it has ended.
    void Add(const std::string& path, bool withCallbacks = true) {
        // The guard is needed because one failure case drops the latest manifest before calling
        // Add.
        if (remote()) remote()->CreateDict();  // entries published since the last lookup
        DownLoadTaskManager* manager = DownLoadTaskManager::Instance();
        DownLoadTask::ProgressCallback onProgress;
        DownLoadTask::ErrorCallback onError;
        DownLoadTaskManager::SuccessCallback onSuccess;
        if (withCallbacks) {
            onProgress = [this](std::uint64_t cur, std::uint64_t total) {
                progress.push_back(cur);
                totals.push_back(total);
                server.gate.Resume();  // a test that held the answer has seen the first report
            };
            onError = [this](std::int32_t code) { errors.push_back(code); };
            onSuccess = [this](const std::string& p) { successes.push_back(p); };
        }
        manager->AddTask(Base(), path, onProgress, onError, onSuccess);
        EXPECT_THAT(errors, IsEmpty());  // nothing is reported inside AddTask
        // Waiting for the manager's routines rather than for a callback covers success, failure
        // and downloads without callbacks alike. A failed ASSERT leaves only Add; the calling test
        // goes on.
        ASSERT_TRUE(Run([&] { return runtime.tasks().RunningCount(*manager) == 0; }));
    }

    std::vector<std::uint64_t> progress, totals;
    std::vector<std::int32_t> errors;
    std::vector<std::string> successes;
};

TEST_F(SingleDownloadTest, StoresTheFileRecordsItAndReportsGrowingProgress) {
    Have("first.bytes", "first");
    Have("bundles/big", "old big", "1.0.0");
    const std::string big(3 * 1024 * 1024 + 17, 'b');
    Publish({"bundles/big", big});

    // The request waits at the gate until the progress callback resumes it, so the first report
    // must come before any byte and is 0. If that report never came, the download would hang until
    // Run gives up.
    server.gate.Pause();  // no byte arrives before the first report, however the threads run
    Add("bundles/big");
    EXPECT_THAT(successes, ElementsAre("bundles/big"));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_TRUE(Monotone(progress, big.size()));
    EXPECT_THAT(totals, ::testing::Each(big.size()));
    EXPECT_EQ(progress.front(), 0u);
    EXPECT_EQ(Slurp(data / "bundles/big"), big);
    EXPECT_TRUE(log.Contains("bundles/big下载完毕"));

    const auto written = WrittenManifest();
    ASSERT_TRUE(written);
    // The local manifest held first.bytes and then bundles/big, so the replaced entry must still
    // be at index 1. Publish listed it as 1.0.2 and Have as 1.0.0: the local version stays while
    // MD5 and size become those of the new bytes.
    ASSERT_EQ(written->infoList.size(), 2u);
    EXPECT_EQ(written->infoList[1]->path, "bundles/big");  // keeps its place and version
    EXPECT_EQ(written->infoList[1]->version, "1.0.0");
    EXPECT_EQ(written->infoList[1]->md5, Md5(big));
    EXPECT_EQ(written->infoList[1]->size, big.size());
    EXPECT_TRUE(ManifestMatchesFiles());
}

// Every failure reports once through the error callback, never success, and the routine
// ends; nothing is stored and the manifest file is not touched.
TEST_F(SingleDownloadTest, FailuresReportOneCodeAndEndTheRoutine) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // publishes; returns the path to add ("" to skip)
        std::int32_t code;
        const char* logged;
        int requests;
    };
    const std::vector<Case> cases = {
        {"an error page", [this] { return Publish({"err.bytes", "x", kLatest, {.broken = true}})->path; }, kNetError,
         "Error  path = ", 1},
        {"wrong bytes", [this] { return Publish({"wrong.bytes", "x", kLatest, {.wrongFirst = 5}})->path; }, kMd5Error,
         "...wrong.bytes的md5对不上啊", 1},
        {"a path the manifest does not list", [] { return std::string("unlisted.bytes"); }, kNetError,
         "\"unlisted.bytes\" is not in the latest manifest", 0},
        {"a path outside the data folder",
         [] {
             // Added straight to the manifest and never served; the expected count of 0 requests
             // shows the path is refused before the network is used.
             remote()->AddFileInfo(std::make_shared<VersionFileInfo>("../evil.bytes", Md5("e"), 1, kLatest));
             return std::string("../evil.bytes");
         },
         kNetError, "\"../evil.bytes\" is not inside the data folder", 0},
        {"a file that cannot be stored",
         [this] {
             // A plain file named like the needed folder stops that folder from being created. The
             // one expected request shows that the failure comes after the fetch, while storing.
             Put(data / "plain", "a file where the folder should be");
             return Publish({"plain/x.bytes", "x"})->path;
         },
         kNetError, "plain/x.bytes not stored: ", 1},
        {"no manifest fetched yet (last: it drops the manifest)",
         [] {
             Orvane::GloablVersionTool::remoteVersionInfo.reset();
             return std::string("any.bytes");
         },
         kNetError, "no latest manifest", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Add expects no errors right after AddTask, so the code left by the previous case has to
        // go first.
        errors.clear();
        // Counts are compared as differences because the server keeps its totals across cases: the
        // error page moves the total from 0 to 1, the wrong bytes from 1 to 2. Each case needs its
        // own path, since serving a path again sets its count back to 0.
        const int hitsBefore = server.TotalHits();
        const std::string path = c.prepare();
        Add(path);
        EXPECT_THAT(errors, ElementsAre(c.code));
        EXPECT_THAT(successes, IsEmpty());
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(server.TotalHits() - hitsBefore, c.requests);
        EXPECT_FALSE(fs::exists(data / "versions.csv"));
        EXPECT_FALSE(fs::exists(tmp.path() / "evil.bytes"));
    }
}

TEST_F(SingleDownloadTest, AReadOnlyFolderFailsTheDownload) {
    if (!MakeReadOnly(data / "locked")) GTEST_SKIP() << "chmod does not stop writes here (running as root)";
    Publish({"locked/x.bytes", "x"});
    Add("locked/x.bytes");
    // Runs even when Add fails its own ASSERT, so the folder does not stay locked for the cleanup.
    MakeWritable(data / "locked");
    EXPECT_THAT(errors, ElementsAre(kNetError));
    EXPECT_THAT(successes, IsEmpty());
    EXPECT_TRUE(fs::is_empty(data / "locked"));
}

// Covers a success, a server error and an unlisted path. With nothing to call back, the outcome
// shows only in the files and in the routines ending.
TEST_F(SingleDownloadTest, CallbacksAreOptional) {
    Publish({"good.bytes", "good"});
    Publish({"bad.bytes", "bad", kLatest, {.broken = true}});
    Add("good.bytes", false);
    Add("bad.bytes", false);
    Add("unlisted.bytes", false);
    EXPECT_EQ(Slurp(data / "good.bytes"), "good");
    EXPECT_FALSE(fs::exists(data / "bad.bytes"));
}

TEST_F(SingleDownloadTest, ManyFilesAtOnceAllLand) {
    // Sizes run from 1000 to 1005 bytes, so each file has its own MD5 and swapped contents would
    // be noticed.
    for (int i = 0; i < 6; ++i) Publish({"many/" + std::to_string(i), std::string(1000 + i, 'm')});
    DownLoadTaskManager* manager = DownLoadTaskManager::Instance();
    // Calls AddTask directly because Add would wait for each file; here all six are queued before
    // the first frame is stepped.
    for (int i = 0; i < 6; ++i)
        manager->AddTask(Base(), "many/" + std::to_string(i), nullptr, nullptr,
                         [this](const std::string& p) { successes.push_back(p); });
    ASSERT_TRUE(Run([&] { return runtime.tasks().RunningCount(*manager) == 0; }));
    EXPECT_EQ(successes.size(), 6u);
    // The local manifest starts empty, so all six entries come from these downloads, none lost to
    // another's write.
    EXPECT_EQ(WrittenManifest()->infoList.size(), 6u);
    EXPECT_TRUE(ManifestMatchesFiles());
}

// Uses its own runtime instead of the fixture. The task is given no folder, so the expected save
// path follows from the runtime's data folder. The temporary folder is declared first and
// therefore outlives the runtime.
TEST(DownLoadTaskUpdate, IsNotSupported) {
    BootTest::TempDir dir;
    Engine::RuntimeOptions options;
    options.dataFolder = dir.path();
    Engine::Runtime runtime(options);
    auto entry = std::make_shared<VersionFileInfo>("a", "0", 1, "1.0");
    DownLoadTask task("http://127.0.0.1:1", entry, nullptr, nullptr);
    EXPECT_EQ(task.needDownLoadSize, 1u);
    EXPECT_EQ(task.saveABPath, (dir.path() / "a").string());
    EXPECT_FALSE(task.IsDone());
    // True means the task is still running, so Update is tried on a task that has been stepped but
    // is not done.
    EXPECT_TRUE(task.MoveNext());
    EXPECT_THROW(task.Update(), Engine::InvalidOperationError);
}

}  // namespace
