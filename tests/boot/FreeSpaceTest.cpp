// Writes that cannot fit on the data folder's file system are refused before they start:
// a download pass whose files are larger than the free space, and a first-start copy of
// a package holding a (sparse) file larger than it. Free space is the real file system's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "GameLaunchTestSupport.h"
#include "boot/FreeSpace.h"
#include "boot/InitDownLoadGame.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"

namespace LaunchTest {
namespace {

using Engine::LogLevel;
using Orvane::InitDownLoadGame;
using Orvane::VersionFileInfo;

std::uint64_t FreeBytes(const fs::path& folder) { return fs::space(folder).available; }

/// Makes `file` a sparse file of `size` bytes (it takes no room); false when the file
/// system refuses.
bool MakeSparse(const fs::path& file, std::uint64_t size) {
    fs::create_directories(file.parent_path());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return ok;
}

class FreeSpaceTest : public LaunchFixture {};

// A pass whose files add up to more than the free space: one error line with what it
// needs, what is free and the folder; NetError; no file requested; the data folder's
// manifest untouched.
TEST_F(FreeSpaceTest, ADownloadPassLargerThanTheFreeSpaceIsRefusedBeforeAnyRequest) {
    WriteConfig(RemoteConfig(7));
    ASSERT_TRUE(LoadConfig());
    HaveLocally("1.0.1", {{"a.bundle", "aaaa", "1.0.1"}});
    const std::string manifestBefore = Slurp(data / "versions.csv");

    // Entries of the largest size a manifest can state, enough of them to exceed the disk.
    constexpr std::uint64_t kMaxSize = 0xFFFFFFFFu;
    const std::uint64_t files = FreeBytes(data) / kMaxSize + 2;
    std::string manifest = "1.0.2\n";
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::string path = "big/f" + std::to_string(i);
        manifest += path + "," + Md5(path) + "," + std::to_string(kMaxSize) + ",1.0.2\n";
        server.Serve(Root() + "/1.0.2/" + path, path);
    }
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", manifest);
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->needUpdate);
    EXPECT_EQ(r->size, files * kMaxSize);
    const int hitsAfterCheck = server.TotalHits();

    std::optional<EUpdateError> failed;
    bool succeeded = false;
    manager()->StartUpdate({}, [&] { succeeded = true; }, [&](EUpdateError e) { failed = e; });
    ASSERT_TRUE(StepUntil([&] { return succeeded || failed.has_value(); }));
    EXPECT_EQ(failed, EUpdateError::NetError);
    const std::uint64_t needed = Orvane::FreeSpace::Needed(files * kMaxSize, files);
    EXPECT_EQ(log.Count(LogLevel::Error, "not enough free space for the update: needs " + std::to_string(needed) +
                                             " bytes ("),
              1u);
    EXPECT_EQ(log.Count(LogLevel::Error, " free in " + data.string()), 1u);
    for (int i = 0; i < 10; ++i) runtime.Step(0.02f);
    EXPECT_EQ(server.TotalHits(), hitsAfterCheck);
    EXPECT_EQ(Slurp(data / "versions.csv"), manifestBefore);
    EXPECT_FALSE(fs::exists(data / "big"));
}

// The first-start copy of a package whose files do not fit stops the boot with the line
// (needed, free, folder) before it copies anything, and records no copy.
TEST_F(FreeSpaceTest, AFirstStartCopyLargerThanTheFreeSpaceStopsTheBoot) {
    WritePackage();
    const std::uint64_t huge = FreeBytes(data) + (std::uint64_t{1} << 30);
    if (!MakeSparse(package / "luabytes" / "huge", huge)) GTEST_SKIP() << "no sparse files here";
    Put(package / "FileInfos.txt", "[" + CopyEntry("", "manifest") + ", " + CopyEntry("luabytes", "luabytes/huge") +
                                       ", " + CopyEntry("", "versions.csv") + "]");
    MakeScene();
    ASSERT_TRUE(StepUntil([&] { return launch->status.stopped; })) << "the boot went on";
    EXPECT_THAT(launch->status.stopReason, ::testing::StartsWith("not enough free space for the first-start copy: needs "));
    EXPECT_THAT(launch->status.stopReason, ::testing::EndsWith(" free in " + data.string()));
    EXPECT_EQ(log.Count(LogLevel::Error, "not enough free space for the first-start copy"), 1u);
    EXPECT_FALSE(fs::exists(data / "manifest"));
    EXPECT_FALSE(fs::exists(data / "luabytes"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("copyVersion"));
}

}  // namespace
}  // namespace LaunchTest
