// The per-game downloader against a real content server, frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "boot/DownLoadGame.h"
#include "boot/DownLoadGameTask.h"
#include "boot/FreeSpace.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

using namespace DownloadTest;
using Engine::LogLevel;
using Orvane::DownLoadGame;
using Orvane::DownLoadGameTask;
using ::testing::ElementsAre;
using ::testing::Pair;

// Sets up one game's downloader and records what its callbacks report: sizes found by checks,
// progress and results. The tests compare these records with the server's hit counts and the files
// on disk.
class GameDownloadTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        auto* object = Engine::SceneObject::Create("DownLoadGame");
        object->SetActive(false);  // as a template instance: Init activates it
        game = object->AddComponent<DownLoadGame>();
        // The callback receives the number of bytes each check finds missing, 0 when the game is
        // up to date.
        game->Init("game_fruit",
                   [this](const std::string& name, std::uint64_t size) { checks.emplace_back(name, size); });
        game->SetContext(Context());
    }

    // Needs a Check before it, which fills the queue and the size that the progress total is
    // compared with.
    void Start() {
        game->StartDown(
            [this](const std::string& name, std::uint64_t cur, std::uint64_t total) {
                EXPECT_EQ(name, "game_fruit");
                EXPECT_EQ(total, game->needDownLoadSize);
                progress.push_back(cur);
            },
            [this](const std::string& name, bool ok) { results.emplace_back(name, ok); });
    }
    /// Checks, downloads and steps until the result arrives.
    void Download(float dt = 0.5f, const std::function<void()>& each = {}) {
        game->Check();
        Start();
        // Waits for any result, so a test that downloads more than once has to clear `results`
        // first.
        ASSERT_TRUE(Run([&] { return !results.empty(); }, dt, each));
        runtime.Step(0.02f);  // the end-of-frame destruction of the transfers
    }

    DownLoadGame* game = nullptr;
    std::vector<std::pair<std::string, std::uint64_t>> checks;
    std::vector<std::pair<std::string, bool>> results;
    std::vector<std::uint64_t> progress;
};

TEST_F(GameDownloadTest, ChecksDownloadsTheGameAndChecksAgain) {
    Have("game_fruit/old", "old", "1.0.0");
    Publish({"game_fruit/old", "renewed"});
    Publish({"luabytes/game_fruit/main.bytes", "script"});
    Publish({"game_other/x", "another game"});
    Publish({"lobby.bytes", "main content"});

    Download();
    EXPECT_TRUE(game->sceneObject()->activeSelf());
    EXPECT_EQ(game->sceneObject()->name(), "game_fruit");
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", true)));
    // 7 bytes of "renewed" and 6 of "script" make 13; the script counts because its path holds the
    // game's name below luabytes. The second check follows the download by itself and finds
    // nothing left.
    EXPECT_THAT(checks, ElementsAre(Pair("game_fruit", 13u), Pair("game_fruit", 0u)));
    EXPECT_TRUE(Monotone(progress, 13u));
    EXPECT_EQ(Slurp(data / "game_fruit/old"), "renewed");
    EXPECT_EQ(Slurp(data / "luabytes/game_fruit/main.bytes"), "script");
    // One request for each of the game's two files, none for the other game or the main content.
    EXPECT_EQ(server.TotalHits(), 2);
    const auto written = WrittenManifest();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->version, "1.0.1");  // unchanged by a sub-game
    EXPECT_EQ(written->infoList.size(), 2u);
    // A replaced file keeps the version label of its local entry, although its bytes are new.
    EXPECT_EQ(written->infoList[0]->version, "1.0.0");
    EXPECT_TRUE(ManifestMatchesFiles());
    EXPECT_EQ(game->transform()->childCount(), 0);
}

TEST_F(GameDownloadTest, NothingToDownloadReportsFailureAtOnce) {
    game->Check();
    Start();
    // No frame has been stepped, so the result came from within StartDown. The single check entry
    // below shows that a failure starts no second check.
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", false)));
    EXPECT_THAT(checks, ElementsAre(Pair("game_fruit", 0u)));
    EXPECT_TRUE(log.Contains("game_fruit needDownLoadQueue == nil"));
}

// A file that fails for a whole pass goes into retry passes until it arrives; only the
// files that failed are fetched again.
TEST_F(GameDownloadTest, RetriesFailedFilesInFurtherPasses) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        // A pass gives a file 11 attempts: the first and 10 retries. After 33 failures three
        // passes are used up, and attempt 34 is the first of the fourth.
        int attempts;
    };
    const std::vector<Case> cases = {
        {"arrives at once", {}, 1},
        {"errors ten times", {.failFirst = 10}, 11},
        {"wrong bytes for one pass", {.wrongFirst = 11}, 12},
        {"errors for three passes", {.failFirst = 33}, 34},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new path in each round, since a stored file would no longer be queued and the log
        // keeps the lines of earlier rounds.
        const std::string path = "game_fruit/case" + std::to_string(++round);
        const std::string other = "game_fruit/other" + std::to_string(round);
        Publish({path, "content " + path, kLatest, c.behaviour});
        Publish({other, "other"});
        results.clear();
        Download();
        EXPECT_THAT(results, ElementsAre(Pair("game_fruit", true)));
        EXPECT_EQ(server.Hits(ServerPath(kLatest, path)), c.attempts);
        EXPECT_EQ(server.Hits(ServerPath(kLatest, other)), 1);
        // Integer division counts the passes that failed completely: 11 attempts give 10 / 11 = 0,
        // 12 give 11 / 11 = 1, 34 give 33 / 11 = 3.
        EXPECT_EQ(log.Count(LogLevel::Info, path + "重试10次以后下载失败"), static_cast<std::size_t>((c.attempts - 1) / 11));
        EXPECT_EQ(log.Count(LogLevel::Info, path + "启动重试下载"), static_cast<std::size_t>((c.attempts - 1) / 11));
        EXPECT_EQ(Slurp(data / path), "content " + path);
        EXPECT_TRUE(ManifestMatchesFiles());
    }
}

TEST_F(GameDownloadTest, WaitsLongerBeforeEachRetry) {
    std::vector<float> waits;
    // Retries are counted from 1 here, unlike in the initial download, where the first retry has
    // number 0.
    for (int n = 1; n <= 10; ++n) waits.push_back(DownLoadGameTask::GetRetryWaitTime(n));
    EXPECT_FLOAT_EQ(waits.front(), 0.1f);
    EXPECT_FLOAT_EQ(waits.back(), 1.0f);

    // Ten failures and a success fit exactly into one pass, so each of its ten waits is used once.
    Publish({"game_fruit/slow", "slow", kLatest, {.failFirst = 10}});
    std::vector<double> failedAt;  // engine time of each failed attempt
    Download(0.02f, [&] {
        // Runs after each frame and adds a time for every failure not yet noted. Entries of the
        // list can be null, hence the test of t.
        for (const auto& t : game->downLoadList)
            while (t && static_cast<std::size_t>(t->curReconnectCount) > failedAt.size())
                failedAt.push_back(Engine::Time::unscaledTimeAsDouble());
    });
    ASSERT_EQ(failedAt.size(), 10u);
    // The gap after failure k has to cover the wait before retry k + 1, so k = 0 is held against
    // 0.1 s. The small addend absorbs rounding.
    for (std::size_t k = 0; k + 1 < failedAt.size(); ++k)
        EXPECT_GE(failedAt[k + 1] - failedAt[k] + 1e-6, DownLoadGameTask::GetRetryWaitTime(static_cast<int>(k) + 1))
            << "retry " << k + 1;
    EXPECT_EQ(server.Hits(ServerPath(kLatest, "game_fruit/slow")), 11);
    // Real time too: the server saw the attempts at least the waits apart.
    const auto arrived = server.HitTimes(ServerPath(kLatest, "game_fruit/slow"));
    // Ten failed attempts and the good one, giving ten gaps to compare.
    ASSERT_EQ(arrived.size(), 11u);
    for (std::size_t k = 0; k + 1 < arrived.size(); ++k)
        EXPECT_GE(std::chrono::duration<double>(arrived[k + 1] - arrived[k]).count() + 1e-3,
                  DownLoadGameTask::GetRetryWaitTime(static_cast<int>(k) + 1))
            << "retry " << k + 1;
}

TEST_F(GameDownloadTest, AFileThatCannotBeStoredIsRetriedUntilItCanBe) {
    // Permissions do not stop root, so a plain file in the folder's place blocks the write there
    // instead.
    if (!MakeReadOnly(data / "game_fruit")) {
        std::cout << "[ SKIPPED  ] chmod does not stop writes here (running as root); blocking with a file\n";
        fs::remove(data / "game_fruit");
        Put(data / "game_fruit", "a file where the folder should be");
    }
    Publish({"game_fruit/a", "aaa"});
    game->Check();
    Start();
    // Two passes make 2 * 11 = 22 requests; the 23rd shows that a third pass has begun. Here a
    // file that could not be stored is fetched again on each attempt.
    ASSERT_TRUE(Run([&] { return server.Hits(ServerPath(kLatest, "game_fruit/a")) >= 23; }, 0.5f));  // two passes
    // Failed passes report nothing: the result waits until the file is stored.
    EXPECT_THAT(results, ::testing::IsEmpty());
    EXPECT_GE(log.Count(LogLevel::Error, "game_fruit/a not stored: "), 22u);
    EXPECT_FALSE(WrittenManifest()->GetVersionFileInfo("game_fruit/a"));

    // Undoes whichever of the two blocks was set up above.
    if (fs::is_directory(data / "game_fruit")) MakeWritable(data / "game_fruit");
    else fs::remove(data / "game_fruit");
    ASSERT_TRUE(Run([&] { return !results.empty(); }, 0.5f));
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", true)));
    EXPECT_EQ(Slurp(data / "game_fruit/a"), "aaa");
    EXPECT_TRUE(WrittenManifest()->GetVersionFileInfo("game_fruit/a"));
}

TEST_F(GameDownloadTest, RefusesAQueueWithAPathOutsideTheDataFolder) {
    // The path starts with the game's folder, so the check queues it; only its later parts climb
    // out.
    remote()->AddFileInfo(std::make_shared<VersionFileInfo>("game_fruit/../../evil", Md5("e"), 1, kLatest));
    Publish({"game_fruit/fine", "fine"});
    game->Check();
    Start();
    // One bad path refuses the whole queue, including the good file, whereas the initial download
    // still fetches the good ones.
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", false)));
    for (int i = 0; i < 5; ++i) runtime.Step(0.5f);
    EXPECT_EQ(server.TotalHits(), 0);
    EXPECT_TRUE(log.Contains("download refused: \"game_fruit/../../evil\""));
    EXPECT_EQ(game->transform()->childCount(), 0);
}

// Files that do not fit on the data folder's file system: the pass is refused before any
// request, with the line (needed, free, folder), reported as (name, false) and not retried.
TEST_F(GameDownloadTest, APassLargerThanTheFreeSpaceIsRefusedBeforeAnyRequest) {
    constexpr std::uint64_t kMaxSize = 0xFFFFFFFFu;  // the largest size a manifest states
    // One file more than the quotient already exceeds the free space; the second leaves a margin
    // should space be freed meanwhile. With 100,000,000,000 bytes free the quotient is 23, and 25
    // files ask for about 107,400,000,000.
    const std::uint64_t files = fs::space(data).available / kMaxSize + 2;
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::string path = "game_fruit/big" + std::to_string(i);
        remote()->AddFileInfo(std::make_shared<VersionFileInfo>(path, Md5(path), kMaxSize, kLatest));
        // Served although never fetched, so that zero hits below mean no request was made.
        server.Serve(ServerPath(kLatest, path), path);
    }
    game->Check();
    Start();
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", false)));
    // The text stops before the free amount, which can change while the test runs.
    EXPECT_EQ(log.Count(LogLevel::Error, "not enough free space for the update of game_fruit: needs " +
                                             std::to_string(Orvane::FreeSpace::Needed(files * kMaxSize, files)) +
                                             " bytes ("),
              1u);
    EXPECT_EQ(log.Count(LogLevel::Error, " free in " + data.string()), 1u);
    // Further frames would show a retry or a second result.
    for (int i = 0; i < 5; ++i) runtime.Step(0.5f);
    EXPECT_THAT(results, ElementsAre(Pair("game_fruit", false)));
    EXPECT_EQ(server.TotalHits(), 0);
    EXPECT_FALSE(fs::exists(data / "game_fruit"));
    EXPECT_EQ(game->transform()->childCount(), 0);
}

}  // namespace
