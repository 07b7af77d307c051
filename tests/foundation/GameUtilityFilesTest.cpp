/*
 * Checks the file and path helpers of GameUtility on a temporary folder. Tests seed files with
 * Put, call a helper with text paths and verify the disk through std::filesystem. Two error styles
 * are covered: the plain helpers throw filesystem_error, while the Safe family returns a failure
 * value and writes one log line. Tests of the Safe family therefore hold a ScopedLogCapture around
 * the calls, expecting no error on success or a no-op and exactly one on failure.
 */
#include "foundation/GameUtility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using Engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

#include "support/TempDir.h"

namespace {

using TestSupport::Bytes;
using TestSupport::Put;
using TestSupport::Slurp;

// Looks at the permission bit instead of trying a write, because root can write to a read-only
// file and the attempt would prove nothing.
bool OwnerWritable(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Replaces the whole permission set, so the owner's write bit is cleared whatever was set before.
void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
}

class GameUtilityFilesTest : public ::testing::Test {
protected:
    std::string P(const std::string& rel = "") const { return (root_ / rel).string(); }

    TestSupport::TempDir tmp_{"orvane-gameutility"};
    // Depends on tmp_ being initialised first, so the two declarations must keep this order.
    const fs::path& root_ = tmp_.path();
};

// ---- Path text ------------------------------------------------------------------------------

TEST(GameUtilityPathText, SeparatorsExtensionsAndTimeStamp) {
    // The two conversions go in opposite directions, and each input mixes both separators, so
    // those already in the wanted form must survive.
    EXPECT_EQ(GameUtility::FormatToEnginePath(R"(C:\data\a/b.png)"), "C:/data/a/b.png");
    EXPECT_EQ(GameUtility::FormatToSysFilePath("a/b\\c/d"), R"(a\b\c\d)");
    EXPECT_EQ(GameUtility::AssetsFolderName, "Assets");

    struct Case {
        const char* path;
        const char* ext;
    };
    // Only the last dot of the last segment counts, and the result is lower-cased: "x.tar.GZ"
    // gives ".gz", while the dot in "dir.v2/noext" is ignored. A final dot with nothing behind it
    // gives no extension. ".hidden" counts as an extension here, unlike in std::filesystem, which
    // would return an empty one.
    const Case cases[] = {
        {"a/b/Pic.PNG", ".png"}, {"x.tar.GZ", ".gz"},      {"noext", ""},         {"dir.v2/noext", ""},
        {"trailing.", ""},       {"a\\b\\c.Lua", ".lua"}, {"/abs/.hidden", ".hidden"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtility::GetFileExtension(c.path), c.ext) << c.path;

    using namespace std::chrono;
    // The clock is read before and after the call, and the stamp must lie between both readings.
    // Equality is allowed because all three are whole seconds.
    const auto before = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const std::string stamp = GameUtility::GetTimeStamp();
    const auto after = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // An empty stamp would pass the digit check below and then make std::stoll throw, so the test
    // stops here instead.
    ASSERT_FALSE(stamp.empty());
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    EXPECT_GE(std::stoll(stamp), before);
    EXPECT_LE(std::stoll(stamp), after);
}

// ---- Listing --------------------------------------------------------------------------------

class GameUtilityListingTest : public GameUtilityFilesTest {
protected:
    // Seeds eight files whose names differ in case, extension and depth, plus an empty folder that
    // only the directory listing should report.
    void SetUp() override {
        GameUtilityFilesTest::SetUp();
        for (const char* file : {"t/a.png", "t/B.PNG", "t/c.jpg", "t/README", "t/ab.txt", "t/sub/d.png",
                                 "t/sub/deeper/e.txt", "t/sub/deeper/abc.txt"})
            Put(root_ / file, "x");
        fs::create_directories(root_ / "t/empty");
        top_ = P("t");
    }
    // Expected paths are joined with "/" as text, since the listings are compared as strings.
    std::string T(const std::string& rel) const { return top_ + "/" + rel; }
    std::string top_;
};

TEST_F(GameUtilityListingTest, ExtensionFilterIsCaseInsensitiveOnTheFileSide) {
    // Paths are sorted by byte value, which puts upper-case "B.PNG" before "a.png".
    EXPECT_THAT(GameUtility::GetSpecifyFilesInFolder(top_, {".png"}),
                Optional(ElementsAre(T("B.PNG"), T("a.png"), T("sub/d.png"))));
    // The last argument inverts the filter. "README" has no extension, matches neither entry and
    // is therefore listed.
    EXPECT_THAT(GameUtility::GetSpecifyFilesInFolder(top_, {".png", ".txt"}, true),
                Optional(ElementsAre(T("README"), T("c.jpg"))));
    EXPECT_THAT(GameUtility::GetSpecifyFilesInFolder(top_, {".PNG"}), Optional(IsEmpty()));  // given lower-case
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(top_)->size(), 8u);
    // An empty folder name yields no value at all, whereas a named but missing folder throws.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", {".png"}), std::nullopt);
    EXPECT_THROW(GameUtility::GetSpecifyFilesInFolder(P("missing"), {".png"}), fs::filesystem_error);
}

// The pattern must cover the whole file name, not the path, at whatever depth the file lies.
TEST_F(GameUtilityListingTest, WildcardPatternMatchesTheFileName) {
    struct Case {
        std::string pattern;
        std::vector<std::string> expected;
    };
    // "?" stands for exactly one character: "a?.txt" takes "ab.txt" but not "abc.txt", and a lone
    // "?" finds nothing because no seeded name has one character. "*" may also stand for nothing
    // or for several characters. Case counts, so "*.P*" finds only "B.PNG" and "*E*" only
    // "README".
    const std::vector<Case> cases = {
        {"*.txt", {T("ab.txt"), T("sub/deeper/abc.txt"), T("sub/deeper/e.txt")}},
        {"a?.txt", {T("ab.txt")}},
        {"a*", {T("a.png"), T("ab.txt"), T("sub/deeper/abc.txt")}},
        {"*.png", {T("a.png"), T("sub/d.png")}},  // case-sensitive
        {"README", {T("README")}},
        {"*.P*", {T("B.PNG")}},
        {"*E*", {T("README")}},
        {"?", {}},
    };
    for (const auto& c : cases) EXPECT_THAT(GameUtility::GetSpecifyFilesInFolder(top_, c.pattern), Optional(c.expected)) << c.pattern;

    const auto all = GameUtility::GetAllFilesInFolder(top_);
    // Fatal on purpose: the next lines dereference the optional.
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 8u);  // "*.*" also matches README
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end()));
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(top_, std::string("*")), all);
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", std::string("*.*")), std::nullopt);

    // Directories come back as a plain list, at every depth and including empty ones, but without
    // the starting folder itself.
    EXPECT_THAT(GameUtility::GetAllDirsInFolder(top_), ElementsAre(T("empty"), T("sub"), T("sub/deeper")));
}

// ---- Directories ----------------------------------------------------------------------------

TEST_F(GameUtilityFilesTest, CreateDirectoriesWhenNeeded) {
    // For a file path only the parent folders are made; the file itself is left to the caller.
    GameUtility::CheckFileAndCreateDirWhenNeeded(P("a/b/file.txt"));
    EXPECT_TRUE(fs::is_directory(root_ / "a/b"));
    EXPECT_FALSE(fs::exists(root_ / "a/b/file.txt"));
    GameUtility::CheckDirAndCreateWhenNeeded(P("c/d"));
    EXPECT_TRUE(fs::is_directory(root_ / "c/d"));
    // Repeating the call on an existing folder and passing empty text must both pass quietly. A
    // thrown exception would fail the test, so no expectation is needed.
    GameUtility::CheckDirAndCreateWhenNeeded(P("c/d"));
    GameUtility::CheckFileAndCreateDirWhenNeeded("");
    GameUtility::CheckDirAndCreateWhenNeeded("");

    Put(root_ / "file", "x");
    EXPECT_THROW(GameUtility::CheckDirAndCreateWhenNeeded(P("file")), fs::filesystem_error);
    // Here the parent is a regular file, so the folder cannot be created even though the path
    // itself does not exist.
    EXPECT_THROW(GameUtility::CheckFileAndCreateDirWhenNeeded(P("file/x.txt")), fs::filesystem_error);
}

// The tree combines what makes deletion difficult: a read-only file, nested folders, and links to
// both a folder and a file outside.
TEST_F(GameUtilityFilesTest, DeleteDirectoryRemovesReadOnlyTreesAndNeverFollowsLinks) {
    Put(root_ / "d/ro.txt", "1");
    MakeReadOnly(root_ / "d/ro.txt");
    Put(root_ / "d/sub/deep/x.bin", "2");
    Put(root_ / "outside/keep.txt", "3");
    // Descending through this link would delete "outside/keep.txt", which is checked after the
    // deletion. The link itself must go with the tree.
    fs::create_directory_symlink(root_ / "outside", root_ / "d/sub/dirlink");
    fs::create_symlink(root_ / "outside/keep.txt", root_ / "d/filelink");

    GameUtility::DeleteDirectory(P("d"));
    EXPECT_FALSE(fs::exists(root_ / "d"));
    EXPECT_EQ(Slurp(root_ / "outside/keep.txt"), "3");
    // Deleting a missing folder throws here, while SafeDeleteDir treats the same situation as
    // success.
    EXPECT_THROW(GameUtility::DeleteDirectory(P("d")), fs::filesystem_error);
}

// ---- Safe family: success and no-op paths ---------------------------------------------------

TEST_F(GameUtilityFilesTest, SafeWritesCreateFoldersAndReplaceReadOnlyFiles) {
    Engine::ScopedLogCapture cap;
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(P("w/a/b.bin"), Bytes("long old bytes")));
    // The target is now both read-only and longer than the new content, so the next write has to
    // lift the protection and also truncate.
    MakeReadOnly(root_ / "w/a/b.bin");
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(P("w/a/b.bin"), Bytes("new")));
    EXPECT_EQ(Slurp(root_ / "w/a/b.bin"), "new");
    EXPECT_TRUE(OwnerWritable(root_ / "w/a/b.bin"));

    // Each line gets a "\n", including the last. The three escaped bytes are a single UTF-8
    // character and must pass through unchanged.
    EXPECT_TRUE(GameUtility::SafeWriteAllLines(P("w/l/lines.txt"), {"x", "", "\xE4\xB8\xAD"}));
    EXPECT_EQ(Slurp(root_ / "w/l/lines.txt"), "x\n\n\xE4\xB8\xAD\n");
    // No lines still means a file is created, with nothing in it.
    EXPECT_TRUE(GameUtility::SafeWriteAllLines(P("w/l/none.txt"), {}));
    EXPECT_EQ(Slurp(root_ / "w/l/none.txt"), "");

    EXPECT_TRUE(GameUtility::SafeWriteAllText(P("w/t/text.txt"), "h\xC3\xA9"));
    EXPECT_EQ(Slurp(root_ / "w/t/text.txt"), "h\xC3\xA9");  // no byte order mark
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(GameUtilityFilesTest, SafeReadsReturnContentAndLeaveFilesWritable) {
    // The literal is split after the byte order mark because "f" is a hex digit and would
    // otherwise be read as part of the "\xBF" escape.
    Put(root_ / "r.txt", "\xEF\xBB\xBF" "first\r\nsecond\n");
    MakeReadOnly(root_ / "r.txt");
    Engine::ScopedLogCapture cap;

    // Bytes come back raw, with the mark and "\r\n" intact. SafeReadAllLines drops both, and
    // SafeReadAllText drops only the mark.
    const auto bytes = GameUtility::SafeReadAllBytes(P("r.txt"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "\xEF\xBB\xBF" "first\r\nsecond\n");  // raw bytes
    // Reading has a side effect: the file loses its read-only state.
    EXPECT_TRUE(OwnerWritable(root_ / "r.txt"));

    EXPECT_THAT(GameUtility::SafeReadAllLines(P("r.txt")), Optional(ElementsAre("first", "second")));
    EXPECT_THAT(GameUtility::SafeReadAllText(P("r.txt")), Optional(std::string("first\r\nsecond\n")));

    Put(root_ / "empty.bin", "");
    // An empty file gives a value holding no bytes. That must stay distinct from nullopt, which
    // means nothing could be read.
    EXPECT_THAT(GameUtility::SafeReadAllBytes(P("empty.bin")), Optional(IsEmpty()));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

// Fixes the quiet outcomes. A missing target is not an error to be logged, but the return value
// depends on the operation, so callers cannot treat false as a sign that something was logged.
TEST_F(GameUtilityFilesTest, SafeOperationsOnEmptyOrMissingPathsLogNothing) {
    Put(root_ / "file.txt", "x");
    fs::create_directories(root_ / "dir/inner");
    Engine::ScopedLogCapture cap;

    EXPECT_FALSE(GameUtility::SafeWriteAllBytes("", Bytes("x")));
    EXPECT_FALSE(GameUtility::SafeWriteAllLines("", {"x"}));
    EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));
    // Four ways of having no file to read: empty text, a missing name, a folder, and a path that
    // runs through a regular file. The last one counts as missing, not as a failure.
    for (const std::string& path : {std::string(), P("missing.bin"), P("dir"), P("file.txt/child")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GameUtility::SafeReadAllBytes(path), std::nullopt);
        EXPECT_EQ(GameUtility::SafeReadAllLines(path), std::nullopt);
        EXPECT_EQ(GameUtility::SafeReadAllText(path), std::nullopt);
    }
    // Clearing or deleting something that is not there counts as success.
    EXPECT_TRUE(GameUtility::SafeClearDir(""));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(""));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("missing")));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("file.txt")));  // not a directory: left alone
    EXPECT_TRUE(GameUtility::SafeDeleteFile(""));
    EXPECT_TRUE(GameUtility::SafeDeleteFile(P("missing.bin")));
    EXPECT_TRUE(GameUtility::SafeDeleteFile(P("dir")));  // not a file: left alone
    EXPECT_FALSE(GameUtility::SafeRenameFile("", P("to.txt")));
    // Rename and copy disagree about a missing source: rename reports true, copy reports false. An
    // empty source is false for both.
    EXPECT_TRUE(GameUtility::SafeRenameFile(P("missing.bin"), P("to.txt")));
    EXPECT_FALSE(GameUtility::SafeCopyFile("", P("to.txt")));
    EXPECT_FALSE(GameUtility::SafeCopyFile(P("missing.bin"), P("to.txt")));

    // After the no-ops nothing may have been removed or created, including the rename and copy
    // target.
    EXPECT_TRUE(fs::exists(root_ / "file.txt"));
    EXPECT_TRUE(fs::is_directory(root_ / "dir/inner"));
    EXPECT_FALSE(fs::exists(root_ / "to.txt"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(GameUtilityFilesTest, SafeDirectoryOperations) {
    Put(root_ / "c/sub/x.txt", "x");
    MakeReadOnly(root_ / "c/sub/x.txt");
    Engine::ScopedLogCapture cap;

    // Clearing keeps the folder itself even though its contents include a read-only file.
    EXPECT_TRUE(GameUtility::SafeClearDir(P("c")));
    EXPECT_TRUE(fs::is_directory(root_ / "c"));
    EXPECT_TRUE(fs::is_empty(root_ / "c"));
    // A missing folder is created, parents included, so after success the caller has an empty
    // folder either way.
    EXPECT_TRUE(GameUtility::SafeClearDir(P("new/nested")));
    EXPECT_TRUE(fs::is_directory(root_ / "new/nested"));

    Put(root_ / "del/a/b.txt", "x");
    EXPECT_TRUE(GameUtility::SafeDeleteDir(P("del")));
    EXPECT_FALSE(fs::exists(root_ / "del"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(GameUtilityFilesTest, SafeFileDeleteRenameAndCopy) {
    Engine::ScopedLogCapture cap;
    Put(root_ / "ro.txt", "x");
    MakeReadOnly(root_ / "ro.txt");
    EXPECT_TRUE(GameUtility::SafeDeleteFile(P("ro.txt")));
    EXPECT_FALSE(fs::exists(root_ / "ro.txt"));

    Put(root_ / "src.txt", "new");
    Put(root_ / "dst.txt", "old target");
    // Protects the source, not the target: the rename must still work, replace the existing
    // target, and leave the moved file writable.
    MakeReadOnly(root_ / "src.txt");
    EXPECT_TRUE(GameUtility::SafeRenameFile(P("src.txt"), P("dst.txt")));
    EXPECT_FALSE(fs::exists(root_ / "src.txt"));
    EXPECT_EQ(Slurp(root_ / "dst.txt"), "new");
    EXPECT_TRUE(OwnerWritable(root_ / "dst.txt"));

    Put(root_ / "from.bin", "copied");
    Put(root_ / "deep/to.bin", "old longer target");
    // The copy target is protected and longer than the source, so leftovers of the old text would
    // show in the comparison below.
    MakeReadOnly(root_ / "deep/to.bin");
    EXPECT_TRUE(GameUtility::SafeCopyFile(P("from.bin"), P("deep/to.bin")));
    // The copy creates the target's missing parent folders.
    EXPECT_TRUE(GameUtility::SafeCopyFile(P("from.bin"), P("fresh/dir/to.bin")));
    EXPECT_EQ(Slurp(root_ / "deep/to.bin"), "copied");
    EXPECT_EQ(Slurp(root_ / "fresh/dir/to.bin"), "copied");
    EXPECT_EQ(Slurp(root_ / "from.bin"), "copied");

    // Onto itself (also by another spelling of the path): the file survives.
    EXPECT_TRUE(GameUtility::SafeCopyFile(P("from.bin"), P("deep/../from.bin")));
    // Removing the target before the move would destroy the only copy here, since source and
    // target are the same file.
    EXPECT_TRUE(GameUtility::SafeRenameFile(P("from.bin"), P("from.bin")));
    EXPECT_EQ(Slurp(root_ / "from.bin"), "copied");
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

// ---- Safe family: failures ------------------------------------------------------------------
// Every case fails even for root: a regular file where a folder must be, a folder where a
// file must be, or a name longer than any file system allows.

struct SafeFailure {
    const char* name;
    // Does two jobs in one call: it stores the start of the expected log line and performs the
    // operation. It must therefore run while the log is being captured, and the prefix is usable
    // only afterwards.
    std::function<bool(std::string& expectedPrefix)> run;  // true when the operation reported failure
};

TEST_F(GameUtilityFilesTest, SafeFailuresWriteExactlyOneErrorLineAndReturnTheFailureValue) {
    Put(root_ / "blocker", "a regular file");
    Put(root_ / "source.txt", "s");
    fs::create_directories(root_ / "folder/inner");
    // The lambdas below capture these strings by reference, so they must stay alive until the last
    // case has run.
    const std::string blocked = P("blocker/x.bin");
    const std::string folder = P("folder");
    const std::string tooLong = P(std::string(300, 'n'));
    const std::string source = P("source.txt");

    // Each case spells its own prefix because the wording differs: some operations write "with err
    // = " and others "with err: ", and the copy message names two paths. The match is exact, so a
    // change in the log text needs a change here.
    const std::vector<SafeFailure> cases = {
        {"WriteAllBytes under a file", [&](std::string& prefix) {
             prefix = "SafeWriteAllBytes failed! path = " + blocked + " with err = ";
             return !GameUtility::SafeWriteAllBytes(blocked, Bytes("x"));
         }},
        {"WriteAllLines onto a folder", [&](std::string& prefix) {
             prefix = "SafeWriteAllLines failed! path = " + folder + " with err = ";
             return !GameUtility::SafeWriteAllLines(folder, {"x"});
         }},
        {"WriteAllText under a file", [&](std::string& prefix) {
             prefix = "SafeWriteAllText failed! path = " + blocked + " with err = ";
             return !GameUtility::SafeWriteAllText(blocked, "x");
         }},
        {"ReadAllBytes name too long", [&](std::string& prefix) {
             prefix = "SafeReadAllBytes failed! path = " + tooLong + " with err = ";
             return !GameUtility::SafeReadAllBytes(tooLong).has_value();
         }},
        {"ReadAllLines name too long", [&](std::string& prefix) {
             prefix = "SafeReadAllLines failed! path = " + tooLong + " with err = ";
             return !GameUtility::SafeReadAllLines(tooLong).has_value();
         }},
        {"ReadAllText name too long", [&](std::string& prefix) {
             prefix = "SafeReadAllText failed! path = " + tooLong + " with err = ";
             return !GameUtility::SafeReadAllText(tooLong).has_value();
         }},
        {"ClearDir on a file", [&](std::string& prefix) {
             const std::string file = P("blocker");
             prefix = "SafeClearDir failed! path = " + file + " with err = ";
             return !GameUtility::SafeClearDir(file);
         }},
        {"DeleteDir name too long", [&](std::string& prefix) {
             prefix = "SafeDeleteDir failed! path = " + tooLong + " with err: ";
             return !GameUtility::SafeDeleteDir(tooLong);
         }},
        {"DeleteFile name too long", [&](std::string& prefix) {
             prefix = "SafeDeleteFile failed! path = " + tooLong + " with err: ";
             return !GameUtility::SafeDeleteFile(tooLong);
         }},
        {"RenameFile onto a folder", [&](std::string& prefix) {
             prefix = "SafeRenameFile failed! path = " + source + " with err: ";
             return !GameUtility::SafeRenameFile(source, folder);
         }},
        {"CopyFile onto a folder", [&](std::string& prefix) {
             prefix = "SafeCopyFile failed! formFile = " + source + ", toFile = " + folder + ", with err = ";
             return !GameUtility::SafeCopyFile(source, folder);
         }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case starts with no entries, which makes the count of one below belong
        // to this case alone.
        Engine::ScopedLogCapture cap;
        std::string prefix;
        EXPECT_TRUE(c.run(prefix));
        const auto entries = cap.Sink().Entries();
        // Stops the test when the count is wrong, because the following lines index the first
        // entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        ASSERT_GT(entries[0].message.size(), prefix.size()) << entries[0].message;  // the cause follows
        // Only the prefix is compared, as the cause behind it is system text that varies between
        // platforms.
        EXPECT_EQ(entries[0].message.substr(0, prefix.size()), prefix);
    }

    // Nothing was damaged on the way.
    EXPECT_EQ(Slurp(root_ / "blocker"), "a regular file");
    // A failed rename or copy must leave its source in place, and the folder used as target must
    // keep its contents.
    EXPECT_EQ(Slurp(root_ / "source.txt"), "s");
    EXPECT_TRUE(fs::is_directory(root_ / "folder/inner"));
}

}  // namespace
