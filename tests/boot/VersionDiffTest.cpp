/*
 * Compares file manifests and checks which entries are queued for download, how many bytes they
 * add up to, and how a manifest is updated afterwards. The VersionDiff tests mostly build
 * manifests in memory, run a diff from the local one against the remote one, and read the queue
 * back as paths. The byte total is passed by reference and added to, so a test that wants a fresh
 * sum must zero it first. GlobalManifestTest covers the same steps through the static manifests of
 * GloablVersionTool, which outlive a test and are therefore cleared after each one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "boot/GloablVersionTool.h"
#include "boot/VersionInfo.h"
#include "engine/core/Log.h"

namespace {

using namespace BootTest;
using Orvane::GloablVersionTool;
using Orvane::VersionFileInfo;
using Orvane::VersionFileInfoPtr;
using Orvane::VersionFileQueue;
using Orvane::VersionInfo;
using ::testing::ElementsAre;
using ::testing::Optional;

// Still an aggregate despite the default for version, so a row in a brace list can stop after its
// size.
struct E {
    const char* path;
    const char* md5;
    std::uint64_t size;
    const char* version = "";
};

// Rows are added in order and repeated paths keep their own place in infoList, which lets tests
// refer to an entry by its row number.
std::shared_ptr<VersionInfo> Manifest(const char* version, std::initializer_list<E> entries) {
    auto info = std::make_shared<VersionInfo>();
    info->version = version;
    for (const E& e : entries) info->AddFileInfo(std::make_shared<VersionFileInfo>(e.path, e.md5, e.size, e.version));
    return info;
}

// None and an empty queue both come out as an empty list. A test that must tell them apart
// compares the queue with std::nullopt itself.
std::vector<std::string> Paths(const std::optional<VersionFileQueue>& queue) {
    std::vector<std::string> out;
    if (queue)
        for (const auto& e : *queue) out.push_back(e->path);
    return out;
}

// Sizes are powers of two, so a total identifies the exact set of entries: 4 + 8 + 16 = 28 without
// the sub-games, 31 with all five. "gamex/c" and "luabytes/gamey" stay in because they lack the
// underscore after "game".
TEST(VersionDiff, SubGameContentIsSkippedWhateverItsCase) {
    auto local = Manifest("1.0", {});
    auto remote = Manifest("1.1", {{"Game_x/a", "1", 1}, {"LuaBytes/GAME_y/b", "2", 2}, {"luabytes/main", "3", 4},
                                   {"gamex/c", "4", 8}, {"luabytes/gamey", "5", 16}});
    std::uint64_t total = 0;
    EXPECT_THAT(Paths(local->Diff(*remote, false, total)), ElementsAre("luabytes/main", "gamex/c", "luabytes/gamey"));
    EXPECT_EQ(total, 28u);

    total = 0;
    EXPECT_EQ(Paths(local->Diff(*remote, true, total)).size(), 5u);
    EXPECT_EQ(total, 31u);
    total = 0;
    EXPECT_EQ(Paths(local->DiffAll(*remote, total)).size(), 5u);
}

// An entry is chosen when its path is unknown locally or its md5 differs. "localonly" is not in
// the target, so it has no effect on the queue.
TEST(VersionDiff, SelectsNewAndChangedEntriesAsTheTargetsObjects) {
    auto local = Manifest("1.0", {{"same", "s", 1}, {"changed", "old", 2}, {"localonly", "x", 4}});
    auto remote = Manifest("1.1", {{"new", "n", 8}, {"same", "s", 1}, {"changed", "new", 16}, {"dup", "d1", 32},
                                   {"dup", "d2", 64}});
    // Starting at 5 shows that the total is added to, not overwritten: 5 + 8 + 16 + 64 = 93. The
    // 32 bytes of the first "dup" entry are not counted.
    std::uint64_t total = 5;
    const auto queue = local->Diff(*remote, false, total);
    // Target order; a repeated path is visited once, at its first place, with its last entry.
    EXPECT_THAT(Paths(queue), ElementsAre("new", "changed", "dup"));
    EXPECT_EQ(total, 5u + 8 + 16 + 64);
    ASSERT_TRUE(queue);
    // These compare pointers, not contents: the queue shares the target's entries. The third is
    // infoList[4], the later of the two "dup" rows.
    EXPECT_EQ((*queue)[0], remote->infoList[0]);
    EXPECT_EQ((*queue)[2], remote->infoList[4]);
}

TEST(VersionDiff, LargeManifestsMatchAPlainMapComparison) {
    // Enough entries to grow the index many times; paths that differ only in case, and
    // repeated paths on both sides. The reference is a std::map comparison.
    auto local = std::make_shared<VersionInfo>();
    auto remote = std::make_shared<VersionInfo>();
    std::map<std::string, std::string> mine;
    std::vector<std::string> order;
    std::map<std::string, VersionFileInfoPtr> last;
    // From i = 4500 on, the paths of 0 to 499 come round again. 4500 is even, so the folder's case
    // repeats as well and the path is truly the same.
    for (int i = 0; i < 5000; ++i) {
        const std::string path = (i % 2 ? "Dir/" : "dir/") + std::to_string(i % 4500);
        // Both sides agree until the repeats begin. At i = 4500, "dir/0" gets m4500 here and m0 in
        // the remote manifest, so it differs; at 4501, "Dir/1" gets m1 on both sides. Every third
        // repeat differs, 167 paths in all.
        const std::string md5 = "m" + std::to_string(i % 3 == 0 ? i : i % 4500);
        local->AddFileInfo(std::make_shared<VersionFileInfo>(path, md5, 1, ""));
        mine[path] = md5;
        // The size grows with i, so taking the wrong one of two repeated entries shows up in the
        // total: "dir/0" has size 1 at first and 4501 at its last entry.
        auto theirs = std::make_shared<VersionFileInfo>(path, "m" + std::to_string(i % 4500), 1u + i, "");
        remote->AddFileInfo(theirs);
        // The path must be tested before last is filled in below; the other way round, order would
        // stay empty.
        if (!last.contains(path)) order.push_back(path);
        last[path] = theirs;
    }
    std::vector<std::string> expected;
    std::uint64_t expectedTotal = 0;
    for (const std::string& path : order) {
        if (mine.contains(path) && mine[path] == last[path]->md5) continue;
        expected.push_back(path);
        expectedTotal += last[path]->size;
    }
    // Paths turns none into an empty list, so without a difference in the data a Diff that found
    // nothing would pass unnoticed.
    ASSERT_FALSE(expected.empty());
    std::uint64_t total = 0;
    const auto queue = local->Diff(*remote, false, total);
    EXPECT_EQ(Paths(queue), expected);
    EXPECT_EQ(total, expectedTotal);
    // Even numbers live under "dir/" and odd ones under "Dir/". "Dir/4498" therefore does not
    // exist, and its lookup must return null.
    for (const std::string& path : {std::string("dir/0"), std::string("Dir/4499"), std::string("Dir/4498")})
        EXPECT_EQ(remote->GetVersionFileInfo(path), last.contains(path) ? last[path] : nullptr) << path;
    EXPECT_EQ(local->GetVersionFileInfo("DIR/1"), nullptr);
}

// A file found only in the local manifest is no reason to download, and the starting total of 7
// would reveal a diff that resets it.
TEST(VersionDiff, NothingToDownloadIsNoneAndLeavesTheTotal) {
    auto local = Manifest("1.0", {{"a", "1", 1}, {"localonly", "2", 2}});
    auto same = Manifest("1.0", {{"a", "1", 1}});
    std::uint64_t total = 7;
    EXPECT_EQ(local->Diff(*same, false, total), std::nullopt);
    EXPECT_EQ(local->DiffGame(*same, "game_a", total), std::nullopt);
    EXPECT_EQ(local->DiffAll(*same, total), std::nullopt);
    EXPECT_EQ(total, 7u);
}

// A diff does not remember earlier ones: 10 + 20 is added twice, giving 60.
TEST(VersionDiff, RepeatedDiffAddsToTheSameTotal) {
    auto local = Manifest("1.0", {});
    auto remote = Manifest("1.1", {{"a", "1", 10}, {"b", "2", 20}});
    std::uint64_t total = 0;
    local->Diff(*remote, false, total);
    local->Diff(*remote, false, total);
    EXPECT_EQ(total, 60u);
}

// Paths are lower-cased before they are matched with the name, so "Game_Fruit/c" belongs to
// "game_fruit" and the total is 1 + 2 + 4 = 7. Since the name is used as given, one with capitals
// matches nothing.
TEST(VersionDiff, DiffGameTakesOneGamesContentByLowerCaseName) {
    auto local = Manifest("1.0", {{"game_fruit/same", "s", 1}});
    auto remote = Manifest("1.1", {{"game_fruit/a", "1", 1}, {"luabytes/game_fruit/b", "2", 2}, {"Game_Fruit/c", "3", 4},
                                   {"game_other/d", "4", 8}, {"main", "5", 16}, {"game_fruit/same", "s", 1}});
    std::uint64_t total = 0;
    EXPECT_THAT(Paths(local->DiffGame(*remote, "game_fruit", total)),
                ElementsAre("game_fruit/a", "luabytes/game_fruit/b", "Game_Fruit/c"));
    EXPECT_EQ(total, 7u);
    total = 0;
    EXPECT_EQ(local->DiffGame(*remote, "Game_Fruit", total), std::nullopt);  // the name is not lower-cased
    EXPECT_EQ(total, 0u);
}

TEST(VersionDiff, UpdateVersionFileInfoKeepsPlaceAndVersionOrAppends) {
    // Freshly read manifests have no index yet: the update must still find the entry.
    Engine::ScopedLogCapture cap;
    auto local = VersionInfo::FromCsvText("1.0\na,old,1,1.0.1\nb,bb,2,1.0.1\n", Orvane::ManifestSource::DataFolder);
    ASSERT_NE(local, nullptr);
    // Holding the entry from before the update lets the test prove that it is changed in place, so
    // others who share the pointer see the new md5 and size.
    const VersionFileInfoPtr first = local->infoList[0];

    local->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>("a", "new", 9, "1.0.5"));
    local->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>("c", "cc", 3, "1.0.5"));
    ASSERT_EQ(local->infoList.size(), 3u);
    EXPECT_EQ(local->infoList[0], first);
    // The md5 and size come from the update, but the version stays 1.0.1 instead of becoming
    // 1.0.5. A new path such as "c" keeps the version it arrives with.
    EXPECT_EQ(*local->infoList[0], (VersionFileInfo{"a", "new", 9, "1.0.1"}));
    EXPECT_EQ(*local->infoList[2], (VersionFileInfo{"c", "cc", 3, "1.0.5"}));
    EXPECT_EQ(local->GetVersionFileInfo("c"), local->infoList[2]);
    EXPECT_EQ(local->GetVersionFileInfo("C"), nullptr);  // exact, case-sensitive lookup
}

// The argument is changed and returned, not the manifest the method is called on. "a" has the same
// md5 in both and takes over 1.0.1, while the changed "b" and the new "c" get the newer manifest's
// own version, 1.0.3. None of the "x" values survives.
TEST(VersionDiff, UpdateVersionCarriesVersionsOfUnchangedFiles) {
    auto older = Manifest("1.0.2", {{"a", "1", 1, "1.0.1"}, {"b", "2", 2, "1.0.2"}});
    auto newer = Manifest("1.0.3", {{"a", "1", 1, "x"}, {"b", "changed", 2, "x"}, {"c", "3", 3, "x"}});
    VersionInfo& result = older->UpdateVersion(*newer);
    EXPECT_EQ(&result, newer.get());
    EXPECT_EQ(newer->infoList[0]->version, "1.0.1");
    EXPECT_EQ(newer->infoList[1]->version, "1.0.3");
    EXPECT_EQ(newer->infoList[2]->version, "1.0.3");
}

// ---- the process-wide manifests ---------------------------------------------------------------

class GlobalManifestTest : public BootFixture {
protected:
    void TearDown() override {
        GloablVersionTool::localVersionInfo = nullptr;
        GloablVersionTool::remoteVersionInfo = nullptr;
    }
};

TEST_F(GlobalManifestTest, QueuesFromTheStoredManifests) {
    std::uint64_t total = 0;
    EXPECT_EQ(GloablVersionTool::GetNeedDownLoad(total), std::nullopt);  // nothing read yet
    EXPECT_EQ(GloablVersionTool::GetGameNeedDownLoad("game_a", total), std::nullopt);
    EXPECT_EQ(GloablVersionTool::GetRemoreVersionFileInfo("main"), nullptr);

    Engine::ScopedLogCapture cap;
    GloablVersionTool::ToRemoteVersionInfo("1.1\nmain,m2,10\ngame_a/x,g,20\n");
    // No data-folder manifest: every remote entry is missing.
    EXPECT_THAT(Paths(GloablVersionTool::GetNeedDownLoad(total)), ElementsAre("main"));
    EXPECT_EQ(total, 10u);

    // The entry "main" now exists locally with another md5, so it is queued as changed, where
    // before it was queued as missing.
    GloablVersionTool::localVersionInfo = Manifest("1.0", {{"main", "m1", 5}});
    total = 0;
    EXPECT_THAT(Paths(GloablVersionTool::GetNeedDownLoad(total)), ElementsAre("main"));
    EXPECT_THAT(Paths(GloablVersionTool::GetGameNeedDownLoad("game_a", total)), ElementsAre("game_a/x"));
    EXPECT_THAT(Paths(GloablVersionTool::GetNeedDownLoadWebgl(total)), ElementsAre("main", "game_a/x"));
    // Three calls add to one total: 10 for main, 20 for the game, and 30 for the WebGL queue,
    // which holds both.
    EXPECT_EQ(total, 10u + 20 + 30);
    ASSERT_NE(GloablVersionTool::GetRemoreVersionFileInfo("main"), nullptr);
    EXPECT_EQ(GloablVersionTool::GetRemoreVersionFileInfo("main")->md5, "m2");
}

TEST_F(GlobalManifestTest, UpdateLocalVersionRecordsAndWritesTheFile) {
    GloablVersionTool::localVersionInfo = Manifest("1.0", {{"main", "m1", 5, "1.0"}});
    ASSERT_TRUE(GloablVersionTool::UpdateLocalVersion(std::make_shared<VersionFileInfo>("main", "m2", 6, "1.1")));
    ASSERT_TRUE(GloablVersionTool::UpdateLocalVersion(std::make_shared<VersionFileInfo>("extra", "e", 7, "1.1")));
    Engine::ScopedLogCapture cap;
    // The manifest is read back from disk, not from localVersionInfo, so the test proves that
    // UpdateLocalVersion wrote the file. "main" has the new md5 and size but keeps version 1.0,
    // and "extra" is appended.
    const auto back = VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->infoList.size(), 2u);
    EXPECT_EQ(*back->infoList[0], (VersionFileInfo{"main", "m2", 6, "1.0"}));
    EXPECT_EQ(*back->infoList[1], (VersionFileInfo{"extra", "e", 7, "1.1"}));
}

}  // namespace
