// A real host process updating against content servers that fail: a file missing on the
// server, wrong bytes, an unreachable server, a full disk. Each failure must leave the
// data folder consistent (every file its manifest lists holds the listed MD5), and the
// next start after the fault is gone must complete the update.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"

namespace {

using namespace E2e;

constexpr int kUpdateFailed = 3;

/// `source`'s entry for `path` as the only entry of a manifest, for ContentProblems.
Manifest Only(const Manifest& source, const std::string& path) {
    Manifest m;
    m.version = source.version;
    if (const ManifestEntry* e = source.Find(path)) m.entries.push_back(*e);
    return m;
}

/// `source` without the entry of `path`.
Manifest Without(const Manifest& source, const std::string& path) {
    Manifest m = source;
    std::erase_if(m.entries, [&](const ManifestEntry& e) { return e.path == path; });
    return m;
}

// One changed file is gone from the server (404 on every attempt): the pass stores the
// others, writes the manifest with the new version and reports NetError once. Once the
// file is back, the next start fetches that file alone.
TEST(UpdateFailure, FileMissingOnTheServerFailsThePassAndIsFetchedAloneWhenBack) {
    TwoVersions world;
    ContentServer server(world.www().string());
    world.Build(server.url());
    const Manifest latest = world.Published(TwoVersions::kLatest);
    const std::string lost = TwoVersions::kChanged.front();
    const ManifestEntry& entry = *latest.Find(lost);
    const fs::path file = VersionFolder(world.www(), entry.version) / entry.path;
    const fs::path aside = world.root() / "aside";
    fs::rename(file, aside);

    const ProcessResult failed = RunHost(world.package(), world.data(), world.Log("failed.txt"));
    EXPECT_EQ(failed.exitCode, kUpdateFailed) << failed.Describe();
    EXPECT_TRUE(failed.Has("the update failed (NetError)")) << failed.Describe();
    EXPECT_EQ(failed.Count("这里报错了"), 1);
    EXPECT_EQ(failed.Count(lost + "下载失败"), 1);
    EXPECT_FALSE(failed.Has("StarGame"));
    EXPECT_EQ(server.RequestCount(FileAddress(entry.version, entry.path)), 31);  // the first attempt and 30 retries

    const std::optional<Manifest> local = ReadDataManifest(world.data());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->version, TwoVersions::kLatest);
    EXPECT_EQ(Lines(ContentProblems(world.data(), Without(latest, lost), MainContent)), "");
    EXPECT_EQ(Lines(ContentProblems(world.data(), Only(world.Shipped(), lost), AnyContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(world.data())), "");

    fs::rename(aside, file);
    server.ClearAccessLog();
    const ProcessResult fixed = RunHost(world.package(), world.data(), world.Log("fixed.txt"));
    ASSERT_EQ(fixed.exitCode, 0) << fixed.Describe();
    EXPECT_FALSE(fixed.Has("需要拷贝"));
    EXPECT_EQ(ContentFileRequests(server.RequestCounts()),
              (std::map<std::string, int>{{FileAddress(entry.version, entry.path), 1}}))
        << server.accessLog();
    EXPECT_TRUE(fixed.Has("e2e: GameMain.Start(all)"));
    EXPECT_EQ(Lines(ContentProblems(world.data(), latest, MainContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(world.data())), "");
}

// A file whose first responses carry wrong bytes: a file gets 31 attempts, so 30 bad
// answers still end in success and 31 in a failure that stores nothing.
struct WrongBytesCase {
    const char* name;
    int corrupted;
    bool arrives;
};

void PrintTo(const WrongBytesCase& c, std::ostream* out) { *out << c.name; }

class WrongBytes : public ::testing::TestWithParam<WrongBytesCase> {};

TEST_P(WrongBytes, AreRetriedAndNeverStored) {
    const WrongBytesCase& c = GetParam();
    TwoVersions world;
    FaultyServer server(world.www());
    world.Build(server.url());
    const Manifest latest = world.Published(TwoVersions::kLatest);
    const std::string path = TwoVersions::kChanged.front();
    const ManifestEntry& entry = *latest.Find(path);
    const std::string address = FileAddress(entry.version, entry.path);
    server.CorruptFirst(address, c.corrupted);

    const ProcessResult r = RunHost(world.package(), world.data(), world.Log("run.txt"));
    EXPECT_EQ(server.Hits(address), std::min(c.corrupted + 1, 31));
    EXPECT_EQ(r.Count(path + ": received bytes do not match the manifest MD5"), std::min(c.corrupted, 31));
    EXPECT_EQ(Lines(ManifestProblems(world.data())), "");
    if (c.arrives) {
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_EQ(Lines(ContentProblems(world.data(), latest, MainContent)), "");
    } else {
        EXPECT_EQ(r.exitCode, kUpdateFailed) << r.Describe();
        EXPECT_TRUE(r.Has("the update failed (NetError)"));
        EXPECT_EQ(Lines(ContentProblems(world.data(), Only(world.Shipped(), path), AnyContent)), "");
        EXPECT_EQ(Lines(ContentProblems(world.data(), Without(latest, path), MainContent)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateFailure, WrongBytes,
                         ::testing::Values(WrongBytesCase{"ThirtyTimesThenRight", 30, true},
                                           WrongBytesCase{"ThirtyOneTimes", 31, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A content server that cannot be reached (connection refused) or answers the version
// list with an error status: 21 requests (20 retries), then HttpUrlError; the copy of
// the package is all the data folder holds, and the scripts never start. (That the next
// check then fails at once cannot be seen headless, where the dialog ends the run; the
// in-process update-manager tests cover it.)
struct UnreachableCase {
    const char* name;
    bool refuse;  // nothing listens; otherwise the version list answers 503
};

void PrintTo(const UnreachableCase& c, std::ostream* out) { *out << c.name; }

class UnreachableServer : public ::testing::TestWithParam<UnreachableCase> {};

TEST_P(UnreachableServer, FailsTheCheckAfterTwentyRetries) {
    const UnreachableCase& c = GetParam();
    TwoVersions world;
    std::unique_ptr<FaultyServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort());
    if (!c.refuse) {
        server = std::make_unique<FaultyServer>(world.www());
        server->FailFirst(VersionListAddress(), 1000, 503);
        url = server->url();
    }
    world.Build(url);

    const ProcessResult r = RunHost(world.package(), world.data(), world.Log("run.txt"));
    EXPECT_EQ(r.exitCode, kUpdateFailed) << r.Describe();
    EXPECT_TRUE(r.Has("the update failed (HttpUrlError)")) << r.Describe();
    EXPECT_EQ(r.Count("failed 21 times in a row"), 1) << r.Describe();
    EXPECT_FALSE(r.Has("StarGame"));
    if (server) {
        EXPECT_EQ(server->Hits(VersionListAddress()), 21);
        EXPECT_EQ(ContentFileRequests(server->Counts()), (std::map<std::string, int>{}));
    }
    const std::optional<Manifest> local = ReadDataManifest(world.data());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->version, TwoVersions::kShipped);
    EXPECT_EQ(Lines(ContentProblems(world.data(), world.Shipped(), AnyContent)), "");
}

INSTANTIATE_TEST_SUITE_P(UpdateFailure, UnreachableServer,
                         ::testing::Values(UnreachableCase{"ConnectionRefused", true},
                                           UnreachableCase{"ServiceUnavailable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The data folder on a small tmpfs: the update runs out of space part-way.
class DiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        mountPoint = world.root() / "small";
        fs::create_directories(mountPoint);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs at " << mountPoint << " (" << std::strerror(errno)
                         << "); this test needs root";
        mounted = true;
    }
    void TearDown() override {
        if (mounted && umount2(mountPoint.c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "umount " << mountPoint << ": " << std::strerror(errno);
    }
    fs::path Data() const { return mountPoint / "data"; }

    /// Fills the file system until `keep` bytes are left.
    void Fill(const fs::path& filler, std::uint64_t keep) {
        struct statvfs st {};
        ASSERT_EQ(statvfs(mountPoint.c_str(), &st), 0);
        const std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
        ASSERT_GT(free, keep);
        WriteFile(filler, std::string(free - keep, 'x'));
    }

    TwoVersions world;
    fs::path mountPoint;
    bool mounted = false;
};

TEST_F(DiskFull, UpdateFailsConsistentlyAndCompletesOnceSpaceIsFreed) {
    ContentServer server(world.www().string());
    world.BuildShipped(server.url());
    const ProcessResult first = RunHost(world.package(), Data(), world.Log("first.txt"));
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    world.PublishLatest();
    const Manifest latest = world.Published(TwoVersions::kLatest);

    // Less room than the largest changed file needs, so at least that one cannot be stored.
    const fs::path filler = mountPoint / "filler";
    Fill(filler, 16 * 1024);
    const ProcessResult full = RunHost(world.package(), Data(), world.Log("full.txt"));
    EXPECT_EQ(full.exitCode, kUpdateFailed) << full.Describe();
    EXPECT_TRUE(full.Has("the update failed (NetError)")) << full.Describe();
    // Refused before any file is requested, with what it needs and what is free.
    EXPECT_TRUE(full.Has("not enough free space for the update: needs ")) << full.Describe();
    EXPECT_FALSE(full.Has("StarGame"));
    EXPECT_NE(ContentProblems(Data(), latest, MainContent), std::vector<std::string>{});
    EXPECT_EQ(Lines(ManifestProblems(Data())), "");

    fs::remove(filler);
    const ProcessResult freed = RunHost(world.package(), Data(), world.Log("freed.txt"));
    ASSERT_EQ(freed.exitCode, 0) << freed.Describe();
    EXPECT_TRUE(freed.Has("e2e: GameMain.Start(all)"));
    EXPECT_EQ(Lines(ContentProblems(Data(), latest, MainContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(Data())), "");
}

// The first-start copy does not fit: it is refused before the first file (a line with
// what it needs, what is free and the folder), it must not be recorded, the data folder's
// manifest must list only what is there, and once space is freed the next start copies
// again and boots.
TEST_F(DiskFull, AFirstStartCopyCutShortIsDoneAgainOnceSpaceIsFreed) {
    ContentServer server(world.www().string());
    world.BuildShipped(server.url());
    const fs::path filler = mountPoint / "filler";
    Fill(filler, 16 * 1024);  // less than the loading-screen bundle needs

    const ProcessResult full = RunHost(world.package(), Data(), world.Log("full.txt"));
    EXPECT_NE(full.exitCode, 0) << full.Describe();
    EXPECT_FALSE(full.Has("copy done: " + std::to_string(world.Shipped().entries.size() + 1) + "/")) << full.Describe();
    EXPECT_TRUE(full.Has("not enough free space for the first-start copy: needs ")) << full.Describe();
    EXPECT_TRUE(full.Has(" free in " + Data().string())) << full.Describe();
    EXPECT_FALSE(full.Has("写入copy verison")) << full.Describe();
    EXPECT_FALSE(full.Has("StarGame"));
    EXPECT_EQ(Lines(ManifestProblems(Data())), "");

    fs::remove(filler);
    const ProcessResult freed = RunHost(world.package(), Data(), world.Log("freed.txt"));
    ASSERT_EQ(freed.exitCode, 0) << freed.Describe();
    const std::size_t files = world.Shipped().entries.size() + 1;  // and versions.csv
    EXPECT_TRUE(freed.Has("copy done: " + std::to_string(files) + "/" + std::to_string(files) + " files"))
        << freed.Describe();
    EXPECT_TRUE(freed.Has("e2e: GameMain.Start(all)")) << freed.Describe();
    EXPECT_EQ(Lines(ContentProblems(Data(), world.Shipped(), AnyContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(Data())), "");
}

// A data folder the host cannot write stops the boot at once (exit status 1) with a line
// naming the folder and the error, instead of failing every copy and download.
TEST_F(DiskFull, AReadOnlyDataFolderStopsTheBootBeforeTheCopy) {
    FaultyServer server(world.www());
    world.BuildShipped(server.url());
    fs::create_directories(Data());
    ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m,mode=0700"), 0)
        << std::strerror(errno);

    const ProcessResult r = RunHost(world.package(), Data(), world.Log("read-only.txt"));
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_TRUE(r.Has("data folder " + Data().string() + " cannot be written: Read-only file system")) << r.Describe();
    EXPECT_FALSE(r.Has("copy done")) << r.Describe();
    EXPECT_EQ(server.Counts(), (std::map<std::string, int>{})) << "nothing was requested";
}

}  // namespace
