/*
 * Tests the copy of packaged files into the data folder, from reading the copy list to what
 * remains on disk when a file cannot be stored. The copies are coroutines, so a helper starts one
 * on a host behaviour and steps frames until its handle is done; the tests then compare file
 * contents and captured error lines. The first fixture drives file copies alone. The second passes
 * one tally through each copy and then to the finishing step, which has to come last because it
 * decides from the tally which manifest the data folder gets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "boot/CopyTask.h"
#include "boot/PathAndName.h"
#include "boot/PathUtil.h"
#include "boot/VersionInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AtomicFile.h"

namespace {

using namespace BootTest;
using Engine::LogLevel;
using Orvane::CopyTask;
using Orvane::PathAndName;
using ::testing::ElementsAre;

TEST(CopyList, ReadsPathAndNameEntries) {
    struct Case {
        const char* name;
        std::string text;
        // No value means the text was refused as a whole; an empty vector is a valid list without
        // entries. One bad element refuses the good ones beside it too.
        std::optional<std::vector<PathAndName>> expected;
    };
    const std::vector<Case> cases = {
        {"entries in order",
         R"([{"path":"luabytes","pathName":"luabytes/main.bytes"},{"path":"","pathName":"versions.csv","size":3}])",
         std::vector<PathAndName>{{"luabytes", "luabytes/main.bytes"}, {"", "versions.csv"}}},
        {"byte-order mark and a missing member", "\xEF\xBB\xBF[{\"pathName\":\"a\"}]",
         std::vector<PathAndName>{{"", "a"}}},
        {"empty list", "[]", std::vector<PathAndName>{}},
        {"not JSON", "[{\"path\":", std::nullopt},
        {"empty text", "", std::nullopt},
        {"not an array", R"({"path":"a","pathName":"a"})", std::nullopt},
        {"element not an object", R"([{"pathName":"a"}, 3])", std::nullopt},
        {"member not a string", R"([{"path":1,"pathName":"a"}])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count below sees this case's lines alone.
        Engine::ScopedLogCapture cap;
        EXPECT_EQ(PathAndName::ReadList(c.text), c.expected);
        // Tests whether a value is present, not whether the list has entries: "[]" expects 0 error
        // lines, "not JSON" expects 1.
        EXPECT_EQ(cap.Count(LogLevel::Error, "copy list: "), c.expected ? 0u : 1u);
    }
}

// Takes the list by value so that the coroutine owns it: the frame is suspended between files,
// when a caller's temporary would be gone.
Engine::Task CopyAll(std::vector<PathAndName> list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        co_await CopyTask::CopyFile(list[i], static_cast<int>(i), static_cast<int>(list.size()));
}

class CopyTaskTest : public BootFixture {
protected:
    /// Runs the copy of `list` on a behaviour, frame by frame, until it ends.
    void Copy(std::vector<PathAndName> list) {
        auto* host = Engine::SceneObject::Create("CopyHost")->AddComponent<TaskHost>();
        const Engine::TaskHandle handle = host->StartTask(CopyAll(std::move(list)));
        // ASSERT leaves this helper alone, not the calling test, whose own checks still run
        // afterwards.
        ASSERT_TRUE(StepUntil([&] { return handle.IsDone(); }));
        EXPECT_FALSE(handle.Failed());
    }
};

TEST_F(CopyTaskTest, CopiesThePackageFilesAndSkipsAMissingOne) {
    Put(package / "versions.csv", "1.0.3\nluabytes/main.bytes,m,5\n");
    // The length is given because a plain literal would end at the zero byte; 3 + 1 + 3 = 7 bytes
    // must arrive.
    Put(package / "luabytes" / "main.bytes", std::string("lua\0bin", 7));
    Put(package / "uiinitloading", "bundle");
    Put(data / "uiinitloading", "old bundle");  // replaced
    Put(package / "my dir" / "a #1%.txt", "odd name");  // characters a URI must encode

    Engine::ScopedLogCapture cap;
    // The missing file stands in the middle, so the entries after it prove that one failure does
    // not end the copy.
    Copy({{"", "versions.csv"}, {"luabytes", "luabytes/missing.bytes"}, {"luabytes", "luabytes/main.bytes"},
          {"", "uiinitloading"}, {"my dir", "my dir/a #1%.txt"}});

    EXPECT_EQ(Slurp(data / "versions.csv"), "1.0.3\nluabytes/main.bytes,m,5\n");
    EXPECT_EQ(Slurp(data / "luabytes" / "main.bytes"), std::string("lua\0bin", 7));
    EXPECT_EQ(Slurp(data / "uiinitloading"), "bundle");
    EXPECT_EQ(Slurp(data / "my dir" / "a #1%.txt"), "odd name");
    EXPECT_FALSE(fs::exists(data / "luabytes" / "missing.bytes"));
    const std::string missingUri = Orvane::PathUtil::FileUri(package / "luabytes" / "missing.bytes");
    EXPECT_EQ(cap.Count(LogLevel::Error, "uri = " + missingUri), 1u);
    // Together with the count above: the only error of the run is the one naming the missing file.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    // A finished copy leaves no temporary file beside its target.
    for (const char* f : {"versions.csv", "uiinitloading"}) EXPECT_FALSE(fs::exists(Engine::AtomicTempPath(data / f)));
}

TEST_F(CopyTaskTest, RefusesPathsOutsideTheDataFolder) {
    Put(tmp.path() / "evil.txt", "outside");
    Put(package / "ok.txt", "ok");
    Put(package / "sub" / "x.txt", "x");

    Engine::ScopedLogCapture cap;
    // Both members are checked: the third entry has a harmless name but a folder that climbs out.
    // The absolute name matters because joining a folder with an absolute path drops the folder.
    // The good entry comes last to show that refusals do not stop the list.
    Copy({{"", "../evil.txt"}, {"", "/etc/hostname"}, {"../up", "sub/x.txt"}, {"", "ok.txt"}});

    EXPECT_EQ(cap.Count(LogLevel::Error, "\"../evil.txt\""), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, "\"/etc/hostname\""), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Error, "\"../up\""), 1u);
    EXPECT_EQ(Slurp(tmp.path() / "evil.txt"), "outside");
    EXPECT_FALSE(fs::exists(tmp.path() / "up"));
    // The refused entry must not leave even the folder from its name behind.
    EXPECT_FALSE(fs::exists(data / "sub"));
    EXPECT_EQ(Slurp(data / "ok.txt"), "ok");
}

TEST_F(CopyTaskTest, AFailedWriteKeepsTheOldFile) {
    Put(package / "a.bin", "new");
    Put(data / "a.bin", "old");
    // A non-empty folder where the temporary file belongs makes the write fail, also for root,
    // whom permissions would not stop.
    fs::create_directories(Engine::AtomicTempPath(data / "a.bin") / "blocker");

    Engine::ScopedLogCapture cap;
    Copy({{"", "a.bin"}});
    EXPECT_EQ(cap.Count(LogLevel::Error, "CopyFile: "), 1u);
    EXPECT_EQ(Slurp(data / "a.bin"), "old");
}

// A pass with the tally: each file, then the manifest.
Engine::Task CopyPass(std::vector<PathAndName> list, Orvane::CopyTally& tally) {
    // The tally is held by reference across suspensions, so the caller has to keep it alive until
    // the task is done.
    for (std::size_t i = 0; i < list.size(); ++i)
        co_await CopyTask::CopyFile(list[i], static_cast<int>(i), static_cast<int>(list.size()), tally);
    // Runs after the last file, when the tally knows what was stored, even though the list may
    // name the manifest first.
    co_await CopyTask::FinishCopy(tally);
}

class CopyPassTest : public CopyTaskTest {
protected:
    Orvane::CopyTally Pass(std::vector<PathAndName> list) {
        Orvane::CopyTally tally;
        auto* host = Engine::SceneObject::Create("CopyHost")->AddComponent<TaskHost>();
        const Engine::TaskHandle handle = host->StartTask(CopyPass(std::move(list), tally));
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The task refers
        // to the local tally, so it has to end before the return.
        EXPECT_TRUE(StepUntil([&] { return handle.IsDone(); }));
        EXPECT_FALSE(handle.Failed());
        return tally;
    }
    /// A package of three files and its manifest (listed first, as a hand-made list may).
    void WritePackage() {
        Put(package / "a", "aaa");
        Put(package / "sub" / "b", "bb");
        Put(package / "c", "c");
        // The last column is the size of each file above: 3, 2 and 1 bytes.
        Put(package / "versions.csv", "1.0.0\na,ma,3\nsub/b,mb,2\nc,mc,1\n");
    }
    static std::vector<PathAndName> List() { return {{"", "versions.csv"}, {"", "a"}, {"sub", "sub/b"}, {"", "c"}}; }
    std::vector<std::string> DataManifestPaths() {
        const auto info = Orvane::VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
        std::vector<std::string> paths;
        // Text that does not parse gives an empty list.
        if (info)
            for (const auto& e : info->infoList) paths.push_back(e->path);
        return paths;
    }
};

TEST_F(CopyPassTest, ACompletePassCopiesTheManifestAsItIsAndCountsWhatWasStored) {
    WritePackage();
    const Orvane::CopyTally tally = Pass(List());
    EXPECT_TRUE(tally.Complete());
    // Three files and the manifest, which counts as stored when it is copied unchanged.
    EXPECT_EQ(tally.stored, 4);
    // 3 + 2 + 1 bytes of content, plus the manifest's own text.
    EXPECT_EQ(tally.bytes, 6u + Slurp(package / "versions.csv").size());
    EXPECT_EQ(Slurp(data / "versions.csv"), Slurp(package / "versions.csv"));
}

// A file that cannot be stored must not be listed by the data folder's manifest, else the
// next check takes the missing file as current; the old manifest must not survive either.
TEST_F(CopyPassTest, AFileNotStoredIsLeftOutOfTheDataFolderManifest) {
    struct Case {
        const char* name;
        void (*breakIt)(const fs::path& data, const fs::path& outside);
        // Files copied as they are. A manifest rewritten with fewer entries is not counted: with
        // sub/b lost, a and c give 2. In the last case the three files are stored and the manifest
        // is not.
        int stored;
        std::vector<std::string> listed;  // empty: no manifest in the data folder
    };
    const std::vector<Case> cases = {
        {"folder through a link that leads outside",
         [](const fs::path& data, const fs::path& outside) { fs::create_directory_symlink(outside, data / "sub"); }, 2,
         {"a", "c"}},
        {"file not writable",
         [](const fs::path& data, const fs::path&) { fs::create_directories(Engine::AtomicTempPath(data / "c") / "x"); },
         2, {"a", "sub/b"}},
        {"package manifest unreadable",
         [](const fs::path&, const fs::path&) {}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the link or blocker of the case before; remove_all deletes a link itself and does
        // not follow it.
        fs::remove_all(data);
        fs::create_directories(data);
        const fs::path outside = tmp.path() / "outside";
        fs::remove_all(outside);
        fs::create_directories(outside);
        WritePackage();
        // Lists all three paths, so a surviving old manifest would show up as an entry too many.
        Put(data / "versions.csv", "0.9.0\na,old,3\nsub/b,old,2\nc,old,1\n");  // an earlier copy's
        // Has to follow WritePackage, which writes a good manifest each time.
        if (c.listed.empty()) Put(package / "versions.csv", "");
        c.breakIt(data, outside);

        const Orvane::CopyTally tally = Pass(List());
        EXPECT_FALSE(tally.Complete());
        EXPECT_EQ(tally.stored, c.stored);
        // Nothing may be written through the link.
        EXPECT_TRUE(fs::is_empty(outside));
        if (c.listed.empty()) EXPECT_FALSE(fs::exists(data / "versions.csv"));
        else EXPECT_EQ(DataManifestPaths(), c.listed);
    }
}

TEST_F(CopyPassTest, TheDataFolderProblemNamesTheFolderAndTheError) {
    EXPECT_EQ(CopyTask::DataFolderProblem(), std::nullopt);
    EXPECT_TRUE(fs::is_empty(data)) << "the probe is removed";

    fs::remove_all(data);
    // A plain file in place of the folder makes any path below it fail with the system's "Not a
    // directory" error.
    Put(data, "a file where the folder should be");
    const std::optional<std::string> problem = CopyTask::DataFolderProblem();
    ASSERT_TRUE(problem);
    EXPECT_THAT(*problem, ::testing::StartsWith("data folder " + data.string() + " cannot be written: "));
    EXPECT_THAT(*problem, ::testing::EndsWith("Not a directory"));
}

}  // namespace
