// The initial download driver against a real content server, frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "boot/InitDownLoadGame.h"
#include "boot/InitDownLoadGameTask.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

using namespace DownloadTest;
using Engine::LogLevel;
using Orvane::EUpdateError;
using Orvane::GloablVersionTool;
using Orvane::InitDownLoadGame;
using Orvane::InitDownLoadGameTask;
using Orvane::VersionFileQueue;

// Runs the initial download driver and collects its three callbacks. Counts and errors add up over
// a whole test, so tests with several passes compare differences.
class InitialDownloadTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        driver = Engine::SceneObject::Create("InitDownLoadGame")->AddComponent<InitDownLoadGame>();
        driver->SetEvent([this] { ++successes; }, [this](std::uint64_t cur, std::uint64_t total) {
            progress.push_back(cur);
            totals.push_back(total);
        }, [this](EUpdateError e) { errors.push_back(e); });
    }

    /// Runs one pass over what the check finds, until it reports.
    void Pass(float dt = 0.5f, const std::function<void()>& each = {}) {
        Orvane::DownloadContext context = Context();
        if (configure) configure(context);
        driver->SetContext(context);
        std::uint64_t total = 0;
        std::optional<VersionFileQueue> queue = GloablVersionTool::GetNeedDownLoad(total);
        // Successes and errors together count the reports. Taken before the start, because an
        // empty queue reports from within StartDownLoad.
        const std::size_t reportsBefore = successes + errors.size();
        progress.clear();
        // No value from the check means nothing is missing; it becomes an empty queue, which the
        // driver ends as a success.
        driver->StartDownLoad(queue.value_or(VersionFileQueue{}), total);
        ASSERT_TRUE(Run([&] { return successes + errors.size() > reportsBefore; }, dt, each));
        runtime.Step(0.02f);  // the end-of-frame destruction of the transfers
    }

    InitDownLoadGame* driver = nullptr;
    std::function<void(Orvane::DownloadContext&)> configure;  // applied to Pass's context
    int successes = 0;
    std::vector<EUpdateError> errors;
    std::vector<std::uint64_t> progress, totals;
};

TEST_F(InitialDownloadTest, StoresEveryFileRecordsItAndWritesTheManifestOnce) {
    Have("keep.bytes", "unchanged");
    Have("luabytes/main.bytes", "old main", "1.0.0");  // replaced: keeps its place and version
    Publish({"keep.bytes", "unchanged", "1.0.1"});
    // 3 + 1 + 4 = 8 bytes; the explicit length keeps the zero byte in the content.
    Publish({"luabytes/main.bytes", std::string("new\0main", 8)});
    Publish({"ui/loading", std::string(70000, 'x'), ""});  // empty version: the latest folder
    Publish({"game_fruit/symbols", "sub-game content, not fetched here"});
    Publish({"my dir/a #1?x=%.txt", "odd name"});  // characters an address must encode

    driver->SetContext(Context());
    std::uint64_t total = 0;
    VersionFileQueue queue = GloablVersionTool::GetNeedDownLoad(total).value();
    // The replaced file and two new ones. The unchanged file is left out because its bytes match,
    // and the sub-game's file because its own downloader fetches it.
    ASSERT_EQ(queue.size(), 3u);
    // Started by hand rather than through Pass, so that the state can be looked at between the
    // first frames.
    driver->StartDownLoad(queue, total);
    EXPECT_EQ(driver->downLoadList.size(), 1u);  // one file started per frame
    runtime.Step(0.02f);
    // Started so far: running, or stored (and gone) already.
    EXPECT_EQ(driver->downLoadList.size() + driver->storedFiles, 2u);
    ASSERT_TRUE(Run([&] { return successes > 0 || !errors.empty(); }));
    runtime.Step(0.02f);

    EXPECT_EQ(successes, 1);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    // Progress may not fall back and has to end at the full size.
    EXPECT_TRUE(Monotone(progress, total));
    EXPECT_THAT(totals, ::testing::Each(total));
    EXPECT_EQ(Slurp(data / "luabytes/main.bytes"), std::string("new\0main", 8));
    EXPECT_EQ(Slurp(data / "ui/loading"), std::string(70000, 'x'));
    EXPECT_EQ(Slurp(data / "my dir/a #1?x=%.txt"), "odd name");
    EXPECT_FALSE(fs::exists(data / "game_fruit"));
    EXPECT_EQ(server.TotalHits(), 3);

    const auto written = WrittenManifest();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->version, kLatest);
    // Two entries that were there before and two new ones: the replacement reuses its entry
    // instead of adding one.
    ASSERT_EQ(written->infoList.size(), 4u);
    EXPECT_EQ(written->infoList[1]->path, "luabytes/main.bytes");
    // Only the checksum follows the new bytes; position and version label stay those of the old
    // entry.
    EXPECT_EQ(written->infoList[1]->version, "1.0.0");
    EXPECT_EQ(written->infoList[1]->md5, Md5(std::string("new\0main", 8)));
    // New files follow in the order they arrived.
    EXPECT_THAT((std::vector<std::string>{written->infoList[2]->path, written->infoList[3]->path}),
                ::testing::UnorderedElementsAre("ui/loading", "my dir/a #1?x=%.txt"));
    EXPECT_TRUE(ManifestMatchesFiles());
    EXPECT_THAT(driver->downLoadList, ::testing::IsEmpty());
    EXPECT_EQ(driver->transform()->childCount(), 0);

    std::uint64_t again = 0;
    // The manifest now matches the server's, so a check has nothing to return.
    EXPECT_FALSE(GloablVersionTool::GetNeedDownLoad(again));
}

// A file's server behaviour decides how many attempts it takes and whether the pass
// succeeds; the other file always arrives.
TEST_F(InitialDownloadTest, RetriesEachFileUpToThirtyOneAttempts) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        bool arrives;
        // The limit is the first attempt and 30 retries. Network errors and wrong bytes use up the
        // same allowance: 20 of one and 10 of the other leave attempt 31 to succeed.
        int attempts;
    };
    const std::vector<Case> cases = {
        {"arrives at once", {}, true, 1},
        {"network errors, then the 31st attempt", {.failFirst = 30}, true, 31},
        {"wrong bytes three times", {.wrongFirst = 3}, true, 4},
        {"errors and wrong bytes, 31 in all", {.failFirst = 20, .wrongFirst = 10}, true, 31},
        {"errors for good", {.broken = true}, false, 31},
        {"wrong bytes for good", {.wrongFirst = 1000}, false, 31},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder in each round, as a file stored earlier would not be queued again.
        const std::string path = "case" + std::to_string(++round) + "/file.bytes";
        Publish({path, "content " + path, kLatest, c.behaviour});
        Publish({"other" + std::to_string(round), "other content"});
        // The tallies grow over the rounds, so the checks below look at the difference.
        const std::size_t errorsBefore = errors.size();
        const int successesBefore = successes;
        Pass();

        EXPECT_EQ(server.Hits(ServerPath(kLatest, path)), c.attempts);
        EXPECT_EQ(Slurp(data / ("other" + std::to_string(round))), "other content");
        EXPECT_EQ(fs::exists(data / path), c.arrives);
        EXPECT_EQ(successes - successesBefore, c.arrives ? 1 : 0);
        EXPECT_EQ(errors.size() - errorsBefore, c.arrives ? 0u : 1u);
        if (!c.arrives) {
            EXPECT_EQ(errors.back(), EUpdateError::NetError);
        }
        EXPECT_EQ(WrittenManifest()->version, kLatest);  // also after a failure
        // A failed file must not be listed, or the next check would take it as present.
        EXPECT_EQ(static_cast<bool>(WrittenManifest()->GetVersionFileInfo(path)), c.arrives);
        EXPECT_TRUE(ManifestMatchesFiles());
        if (c.arrives) continue;

        // The next check finds only the failed file; once the server mends, a second pass
        // fetches just that file and reports success.
        std::uint64_t total = 0;
        const auto queue = GloablVersionTool::GetNeedDownLoad(total);
        ASSERT_TRUE(queue);
        ASSERT_EQ(queue->size(), 1u);
        EXPECT_EQ(queue->front()->path, path);
        // Serving the path again also restarts its hit count, which is why 1 is expected below and
        // not 32.
        server.Serve(ServerPath(kLatest, path), "content " + path);
        const int otherHits = server.Hits(ServerPath(kLatest, "other" + std::to_string(round)));
        Pass();
        // Still measured from before the failed pass, which added no success.
        EXPECT_EQ(successes - successesBefore, 1);
        EXPECT_EQ(server.Hits(ServerPath(kLatest, path)), 1);
        EXPECT_EQ(server.Hits(ServerPath(kLatest, "other" + std::to_string(round))), otherHits);
        EXPECT_TRUE(fs::exists(data / path));
    }
}

TEST_F(InitialDownloadTest, WaitsLongerBeforeEachRetry) {
    std::vector<float> waits;
    // Counted from 0: the first retry follows without a wait and each later one waits 0.01 s
    // longer.
    for (int retry = 0; retry < 4; ++retry) waits.push_back(InitDownLoadGameTask::GetRetryWaitTime(retry));
    EXPECT_THAT(waits, ::testing::ElementsAre(0.0f, 0.01f, 0.02f, ::testing::FloatNear(0.03f, 1e-6f)));

    Publish({"always/fails", "x", kLatest, {.broken = true}});
    // The engine time of each failed attempt, seen as its error line.
    std::vector<double> failedAt;
    // Frames of 0.005 s are finer than the shortest wait above zero, 0.01 s, so a wait cut short
    // would show in the times.
    Pass(0.005f, [&] {
        // A loop rather than a single test, so that several new error lines in one frame each get
        // a time.
        while (log.Count(LogLevel::Error, "下载文件always/fails 失败 地址= ") > failedAt.size())
            failedAt.push_back(Engine::Time::unscaledTimeAsDouble());
    });
    ASSERT_EQ(failedAt.size(), 31u);
    // The closing line comes once for the file, after the last attempt, unlike the line for each
    // attempt.
    EXPECT_EQ(log.Count(LogLevel::Error, "always/fails下载失败"), 1u);
    // 31 failures have 30 gaps; gap k is held against retry k, from 0 s up to the wait of retry
    // 29.
    for (std::size_t k = 0; k + 1 < failedAt.size(); ++k)
        EXPECT_GE(failedAt[k + 1] - failedAt[k] + 1e-6, InitDownLoadGameTask::GetRetryWaitTime(static_cast<int>(k)))
            << "retry " << k;
    // Real time too, although these frames run far ahead of the clock: the server saw the
    // attempts at least the waits apart.
    const auto arrived = server.HitTimes(ServerPath(kLatest, "always/fails"));
    ASSERT_EQ(arrived.size(), 31u);
    for (std::size_t k = 0; k + 1 < arrived.size(); ++k)
        EXPECT_GE(std::chrono::duration<double>(arrived[k + 1] - arrived[k]).count() + 1e-3,
                  InitDownLoadGameTask::GetRetryWaitTime(static_cast<int>(k)))
            << "retry " << k;
}

// A pass keeps only the running transfers in the scene, however many files it has.
TEST_F(InitialDownloadTest, OnlyRunningTransfersLiveAndFilesStartAsPaced) {
    // The two limits act in turn: with 1 and 3 the pace per frame holds back the start, with 5 and
    // 4 the cap on running files does, and with 16 and 64 the cap exceeds the 40 files.
    struct Case {
        int filesPerFrame;
        std::size_t maxRunning;
    };
    for (const Case& c : {Case{1, 3}, Case{5, 4}, Case{16, 64}}) {
        SCOPED_TRACE("filesPerFrame " + std::to_string(c.filesPerFrame));
        std::vector<std::string> paths;
        for (int i = 0; i < 40; ++i) {
            paths.push_back("paced" + std::to_string(c.filesPerFrame) + "/f" + std::to_string(i));
            Publish({paths.back(), "bytes of " + paths.back()});
        }
        Orvane::DownloadContext context = Context();
        context.filesPerFrame = c.filesPerFrame;
        context.maxRunningFiles = c.maxRunning;
        driver->SetContext(context);
        std::uint64_t total = 0;
        const int before = successes;
        // The answers wait until the first frame's starts are counted: on a busy core a request
        // can be answered, and its transfer retired, before the call that sent it returns.
        server.gate.Pause();
        driver->StartDownLoad(GloablVersionTool::GetNeedDownLoad(total).value(), total);
        // The first frame's files start at once.
        EXPECT_EQ(driver->downLoadList.size(), std::min<std::size_t>(static_cast<std::size_t>(c.filesPerFrame), c.maxRunning));
        server.gate.Resume();
        std::size_t most = 0;
        // Also ends on an error, so that a failing pass does not step on to the limit of Run.
        ASSERT_TRUE(Run([&] { return successes > before || !errors.empty(); }, 0.02f, [&] {
            // Counts scene objects besides the list, so finished transfers left in the scene would
            // be noticed.
            most = std::max(most, static_cast<std::size_t>(driver->transform()->childCount()));
            EXPECT_LE(driver->downLoadList.size(), c.maxRunning);
        }));
        runtime.Step(0.02f);
        EXPECT_LE(most, c.maxRunning);
        EXPECT_EQ(driver->transform()->childCount(), 0);
        // Each pass counts its stored files from zero: 40 in every round, not 80 in the second.
        EXPECT_EQ(driver->storedFiles, paths.size());
        for (const std::string& path : paths) EXPECT_EQ(Slurp(data / path), "bytes of " + path);
        EXPECT_TRUE(ManifestMatchesFiles());
    }
}

TEST_F(InitialDownloadTest, ABrokenTransferResumesWhereItBroke) {
    std::string big(64 * 1024, 'x');
    // A period of 23 does not divide the half size: byte 32768 is 'a' + 16 = 'q', while the file
    // starts with 'a'. A resumed part put in the wrong place would therefore change the content.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    Publish({"big.bytes", big, kLatest, {.cutFirst = 1}});
    Pass();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Slurp(data / "big.bytes"), big);
    // The first request asks for the whole file and breaks off at the half; the second asks from
    // byte 65536 / 2 = 32768 on, so the received half is kept.
    EXPECT_THAT(server.Ranges(ServerPath(kLatest, "big.bytes")),
                ::testing::ElementsAre("", "bytes=" + std::to_string(big.size() / 2) + "-"));
    EXPECT_TRUE(ManifestMatchesFiles());
}

// What the progress line shows: the bytes of files in flight, and only stored files as done.
TEST_F(InitialDownloadTest, CountsStoredFilesAndBytesInFlight) {
    const std::string slow(2000, 's');
    // The pauses spread the answer over several frames, without which no frame might see a partly
    // received file.
    Publish({"slow.bytes", slow, kLatest, {.pauseMs = 100}});
    Publish({"never.bytes", "never", kLatest, {.broken = true}});
    bool sawPart = false;  // a frame with part of the file received
    Pass(0.02f, [&] {
        const std::uint64_t inFlight = driver->bytesInFlight();
        // Both bounds are strict: 0 would be a file not begun, 2000 one received in full.
        sawPart = sawPart || (inFlight > 0 && inFlight < slow.size());
    });
    EXPECT_TRUE(sawPart);
    EXPECT_EQ(driver->storedFiles, 1u);
    // The file that never arrives adds nothing, so the size stays at 2000 bytes.
    EXPECT_EQ(driver->curDownLoadSize, slow.size());
    ASSERT_EQ(errors.size(), 1u);
}

TEST_F(InitialDownloadTest, AFileThatCannotBeStoredFailsLikeANetworkError) {
    struct Case {
        const char* name;
        std::string folder;
        // Set up before the pass starts, since the transfer has to find its folder blocked.
        std::function<bool()> block;  // false: this machine cannot block the write
    };
    const std::vector<Case> cases = {
        {"read-only folder", "locked", [this] { return MakeReadOnly(data / "locked"); }},
        {"a file where the folder should be", "plain",
         [this] {
             // Works for root too, so at least this case runs on every machine.
             Put(data / "plain", "not a folder");
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.block()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": chmod does not stop writes here (running as root)\n";
            continue;
        }
        const std::string path = c.folder + "/file.bytes";
        Publish({path, "cannot land"});
        // A file beside the blocked folder shows that the rest of the pass still lands.
        Publish({c.folder + "-free.bytes", "lands"});
        const std::size_t errorsBefore = errors.size();
        Pass();
        // True for the read-only case alone; in the other, the path is a plain file.
        if (fs::is_directory(data / c.folder)) {
            EXPECT_TRUE(fs::is_empty(data / c.folder));  // no temporary left behind
            // Permissions are given back so that the folder can be cleaned up.
            MakeWritable(data / c.folder);
        }

        // ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(errors.size(), errorsBefore + 1);
        EXPECT_EQ(errors.back(), EUpdateError::NetError);
        EXPECT_EQ(server.Hits(ServerPath(kLatest, path)), 1) << "the intact file is stored again, not fetched again";
        EXPECT_FALSE(fs::exists(data / path));
        EXPECT_FALSE(WrittenManifest()->GetVersionFileInfo(path));
        EXPECT_EQ(Slurp(data / (c.folder + "-free.bytes")), "lands");
        EXPECT_TRUE(WrittenManifest()->GetVersionFileInfo(c.folder + "-free.bytes"));
        // Each of the 31 attempts tries the write again with the bytes already received, so there
        // are 31 store errors for a single request.
        EXPECT_GE(log.Count(LogLevel::Error, path + " not stored: "), 31u);
        EXPECT_EQ(log.Count(LogLevel::Error, path + "下载失败"), 1u);
    }
}

TEST_F(InitialDownloadTest, AFileStoredOnALaterAttemptIsFetchedOnce) {
    // The write fails until the blocker goes (as when space is freed during the retries).
    Put(data / "late", "a file where the folder should be");
    const std::string path = "late/file.bytes";
    Publish({path, "lands late"});
    Pass(0.5f, [&] {
        // Two failed writes have to be seen first, so the success comes from a retry. The file
        // type is tested because `late` becomes a folder once the write works, and the blocker
        // must be removed just once.
        if (fs::is_regular_file(data / "late") && log.Count(LogLevel::Error, path + " not stored: ") >= 2)
            fs::remove(data / "late");
    });

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(server.Hits(ServerPath(kLatest, path)), 1);
    EXPECT_EQ(Slurp(data / path), "lands late");
    EXPECT_TRUE(WrittenManifest()->GetVersionFileInfo(path));
    EXPECT_EQ(log.Count(LogLevel::Error, path + "下载失败"), 0u);
}

TEST_F(InitialDownloadTest, RefusesPathsThatLeaveTheDataFolder) {
    // A climb at the start, a climb hidden behind a harmless folder (a/../../ ends one level up)
    // and an absolute path.
    for (const char* path : {"../outside.bytes", "a/../../outside.bytes", "/tmp/orvane-absolute.bytes"}) {
        SCOPED_TRACE(path);
        remote()->AddFileInfo(std::make_shared<VersionFileInfo>(path, Md5("evil"), 4, kLatest));
    }
    // Here the path is fine and the version climbs: it names a folder in the server address, so it
    // is checked as well.
    remote()->AddFileInfo(std::make_shared<VersionFileInfo>("v.bytes", Md5("v"), 1, "../../elsewhere"));
    Publish({"fine.bytes", "fine"});
    Pass();

    // Four refused entries still make one report for the pass, and the good file is fetched before
    // it ends.
    ASSERT_EQ(errors, std::vector<EUpdateError>{EUpdateError::NetError});
    EXPECT_EQ(server.TotalHits(), 1);  // only the good file was requested
    EXPECT_TRUE(log.Contains("download refused: \"v.bytes\" (version \"../../elsewhere\")"));
    EXPECT_EQ(Slurp(data / "fine.bytes"), "fine");
    EXPECT_FALSE(fs::exists(tmp.path() / "outside.bytes"));
    EXPECT_FALSE(fs::exists("/tmp/orvane-absolute.bytes"));
    for (const char* path : {"../outside.bytes", "a/../../outside.bytes", "/tmp/orvane-absolute.bytes"})
        EXPECT_TRUE(log.Contains(std::string("download refused: \"") + path + "\"")) << path;
    // Only the good file is recorded; refused entries must not reach the manifest.
    EXPECT_EQ(WrittenManifest()->infoList.size(), 1u);
    EXPECT_FALSE(fs::exists(data / "v.bytes"));
}

TEST_F(InitialDownloadTest, TheManifestOnDiskNeverListsBytesThatAreNotThere) {
    // Listed files are replaced one by one; between any two frames every entry of the
    // data folder's versions.csv must describe the file as it is.
    for (int i = 0; i < 4; ++i) {
        const std::string path = "bundle" + std::to_string(i);
        Have(path, "old " + path);
        // 0, 2, 4 and 6 failures spread the arrivals over different frames, so the check below
        // meets manifests in which old and new files are mixed.
        Publish({path, "new " + path, kLatest, {.failFirst = 2 * i}});
    }
    // Puts the old entries on disk first, so that the comparison has something to hold against the
    // files from the first frame on.
    ASSERT_TRUE(Orvane::GloablVersionTool::WriteLocalVersion(*local()));
    int frames = 0;
    Pass(0.02f, [&] {
        ++frames;
        // Fails if a file is replaced while its old entry is still listed, or if the new entry is
        // written before its file.
        EXPECT_TRUE(ManifestMatchesFiles()) << "frame " << frames;
    });
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(WrittenManifest()->infoList.size(), 4u);
    EXPECT_TRUE(ManifestMatchesFiles());
}

TEST_F(InitialDownloadTest, PackageModeReadsThePackageFolder) {
    Put(package / "luabytes/main.bytes", "from the package");
    // 16 is the length of the text above. The file is not published on the server, so it can come
    // from the package alone.
    remote()->AddFileInfo(std::make_shared<VersionFileInfo>("luabytes/main.bytes", Md5("from the package"), 16, ""));
    Orvane::DownloadContext context = Context();
    context.packageMode = true;
    driver->SetContext(context);
    std::uint64_t total = 0;
    driver->StartDownLoad(GloablVersionTool::GetNeedDownLoadWebgl(total).value(), total);
    ASSERT_TRUE(Run([&] { return successes > 0 || !errors.empty(); }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Slurp(data / "luabytes/main.bytes"), "from the package");
    // Package mode makes no request to the server.
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(InitialDownloadTest, AFileQueuedTwiceIsFetchedOnce) {
    const VersionFileInfoPtr entry = Publish({"twice.bytes", "twice"});
    driver->SetContext(Context());
    // The same entry twice, with a total of 2 * 5 = 10 bytes as a caller adding up both would
    // pass.
    driver->StartDownLoad({entry, entry}, 10);
    ASSERT_TRUE(Run([&] { return successes > 0 || !errors.empty(); }));
    // Time for a second fetch or a second report to appear, if there were one.
    for (int i = 0; i < 5; ++i) runtime.Step(0.5f);
    EXPECT_EQ(successes, 1);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    EXPECT_EQ(server.Hits(ServerPath(kLatest, "twice.bytes")), 1);
}

TEST_F(InitialDownloadTest, AnEmptyQueueEndsThePassAtOnce) {
    driver->SetContext(Context());
    driver->StartDownLoad({}, 0);
    // Reported before any frame is stepped. The manifest is written all the same, which brings the
    // data folder to the latest version.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(WrittenManifest()->version, kLatest);
}

TEST_F(InitialDownloadTest, WithoutAManifestInTheContextItKeepsTheVersionToolsOne) {
    Publish({"a.bytes", "a"});
    Orvane::DownloadContext context = Context();
    // The context now carries no manifest, so the stored file has to be recorded in the one the
    // version tool holds.
    context.localVersionInfo.reset();
    driver->SetContext(context);
    std::uint64_t total = 0;
    driver->StartDownLoad(GloablVersionTool::GetNeedDownLoad(total).value(), total);
    ASSERT_TRUE(Run([&] { return successes > 0 || !errors.empty(); }));
    EXPECT_EQ(successes, 1);
    std::uint64_t again = 0;
    EXPECT_FALSE(GloablVersionTool::GetNeedDownLoad(again));  // the next check sees the file
}

TEST_F(InitialDownloadTest, ANewPassReplacesTheRunningOne) {
    // 25 failures stay below the limit of 31 attempts, so the first pass is still retrying when it
    // is replaced.
    Publish({"slow.bytes", "slow", kLatest, {.failFirst = 25}});
    Pass(0.02f, [&] {
        // Replaces the pass from within its own run, at the third request. Serving the path again
        // restarts the hit count and lets the next request succeed, so the condition is not met a
        // second time.
        if (server.Hits(ServerPath(kLatest, "slow.bytes")) == 3 && successes == 0 && errors.empty()) {
            server.Serve(ServerPath(kLatest, "slow.bytes"), "slow");
            std::uint64_t total = 0;
            driver->StartDownLoad(GloablVersionTool::GetNeedDownLoad(total).value(), total);
        }
    });
    for (int i = 0; i < 20; ++i) runtime.Step(0.5f);  // nothing of the first pass reports later
    // Only the second pass reports. A success or an error from the first would make the count 2 or
    // fill the error list.
    EXPECT_EQ(successes, 1);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    EXPECT_EQ(Slurp(data / "slow.bytes"), "slow");
}

}  // namespace
