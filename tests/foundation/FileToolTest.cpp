/*
 * Checks FileTool against real files in a temporary folder and against plain strings. A disk test
 * seeds content with Put, passes text paths built by P to FileTool, then looks at the result with
 * Slurp or std::filesystem, so the outcome of a write is judged independently of FileTool. The
 * path-text tests use plain TEST because they need no folder. The tree tests derive from the disk
 * fixture and add a seeded source tree before the body runs. Errors are expected as
 * std::runtime_error, while several "nothing there" cases are ordinary return values.
 */
#include "foundation/FileTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

#include "support/TempDir.h"

namespace {

using TestSupport::Bytes;
using TestSupport::Put;
using TestSupport::Slurp;

// GoogleTest builds a new fixture object for each test, so names such as "src" or "out" can be
// reused between tests without one seeing the other's files.
class FileToolTest : public ::testing::Test {
protected:
    // `rel` below the fixture's folder, as text.
    std::string P(const std::string& rel = "") const { return (root_ / rel).string(); }

    TestSupport::TempDir tmp_{"orvane-filetool"};
    // Must stay declared below tmp_: members are initialised in declaration order, and this one is
    // bound through tmp_.path().
    const fs::path& root_ = tmp_.path();
};

// ---- Digests --------------------------------------------------------------------------------

struct Md5Case {
    std::string input;
    const char* digest;
};

// Each input is hashed from memory and from a file against the same known digest, so a mistake
// shared by both routes still shows. The lengths also reach the padding edges of MD5's 64-byte
// blocks: the 62-character input leaves no room for the 9 bytes of minimum padding (62 + 9 = 71),
// and 1000000 is exactly 15625 blocks, so its padding needs a block of its own.
TEST_F(FileToolTest, Md5MatchesKnownVectorsInMemoryAndFromFile) {
    const std::vector<Md5Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // A mismatch prints only two digests, so the index is what identifies the failing input.
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(FileTool::GetMD5Hash(Bytes(c.input)), c.digest);
        const fs::path file = root_ / ("v" + std::to_string(i));
        Put(file, c.input);
        EXPECT_EQ(FileTool::GetFileMd5(file.string()), c.digest);
    }
}

TEST_F(FileToolTest, FileDigestAcrossManyReadBlocksEqualsInMemoryDigest) {
    // Larger than several read blocks and not a multiple of any power of two.
    std::vector<std::uint8_t> data((std::size_t{3} << 20) + 12345);
    // The fixed seed gives the same bytes in every run, which keeps a failure reproducible.
    std::mt19937 gen(7);
    std::generate(data.begin(), data.end(), [&] { return static_cast<std::uint8_t>(gen()); });
    const fs::path file = root_ / "big.bin";
    // The length is passed explicitly because random data contains zero bytes, and a view built
    // from the pointer alone would stop at the first one.
    Put(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));

    const std::string inMemory = FileTool::GetMD5Hash(data);
    // No known digest exists for this data, so its form is checked first. Without this, two empty
    // results would satisfy the comparison below.
    EXPECT_TRUE(std::regex_match(inMemory, std::regex("[0-9a-f]{32}"))) << inMemory;
    EXPECT_EQ(FileTool::GetFileMd5(file.string()), inMemory);
}

// Separates two outcomes: a path that names no regular file gives an empty string, while an error
// from the system is thrown with a fixed text in front of the cause.
TEST_F(FileToolTest, FileDigestOfNoFileIsEmptyAndFailuresCarryTheFixedPrefix) {
    EXPECT_EQ(FileTool::GetFileMd5(P("missing.bin")), "");
    // P() is the fixture's folder itself, with a trailing separator from appending an empty path.
    EXPECT_EQ(FileTool::GetFileMd5(P()), "");  // a directory is not a file

    // 300 characters exceed the usual limit of 255 for one name, so the system reports an error
    // instead of "not found". It works without relying on permissions, which root would bypass.
    const std::string tooLong = P(std::string(300, 'n'));
    try {
        FileTool::GetFileMd5(tooLong);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), StartsWith("GetMD5HashFromFile() fail,error:"));
        // This part comes from the system's own error message, so it shows that the cause is kept
        // behind the prefix.
        EXPECT_THAT(e.what(), HasSubstr("too long"));
    }
}

// ---- Files ----------------------------------------------------------------------------------

TEST_F(FileToolTest, GetFileSizeAndMakeSureFolderExists) {
    Put(root_ / "f.bin", "12345");
    EXPECT_EQ(FileTool::GetFileSize(P("f.bin")), 5u);
    // Size has no "absent" value: a missing file throws here, although GetFileMd5 returns an empty
    // string for one.
    EXPECT_THROW(FileTool::GetFileSize(P("missing.bin")), std::runtime_error);

    FileTool::MakeSureFolderExists(P("x/y/z"));
    EXPECT_TRUE(fs::is_directory(root_ / "x/y/z"));
    FileTool::MakeSureFolderExists(P("x/y/z"));  // already there
    // The name is taken by a regular file, so no folder can exist there and the call must not
    // report success.
    EXPECT_THROW(FileTool::MakeSureFolderExists(P("f.bin")), std::runtime_error);
}

// Covers the overload taking bytes. Folders inside the name are created along with the base
// folder, which does not exist beforehand either.
TEST_F(FileToolTest, ByteSaveFileCreatesTheFoldersOfTheNameAndReplacesContent) {
    const std::string base = P("out") + "/";
    FileTool::SaveFile(Bytes("first long content"), base, "a/b/c.bytes");
    EXPECT_TRUE(fs::is_directory(root_ / "out/a"));
    EXPECT_TRUE(fs::is_directory(root_ / "out/a/b"));
    EXPECT_EQ(Slurp(root_ / "out/a/b/c.bytes"), "first long content");

    // The second content is shorter on purpose: overwriting in place without truncation would
    // leave "short long content".
    FileTool::SaveFile(Bytes("short"), base, "a/b/c.bytes");
    EXPECT_EQ(Slurp(root_ / "out/a/b/c.bytes"), "short");

    // Empty data still has to produce a file, of size zero.
    FileTool::SaveFile(Bytes(""), base, "plain.bytes");
    EXPECT_TRUE(fs::exists(root_ / "out/plain.bytes"));
    EXPECT_EQ(fs::file_size(root_ / "out/plain.bytes"), 0u);
}

// The text overload differs from the byte overload in one important way: it expects the folder to
// exist and throws otherwise, leaving no folder behind.
TEST_F(FileToolTest, TextSaveFileWritesWithoutByteOrderMarkAndCreatesNoFolder) {
    const std::string base = P() + "/";
    // The two escaped bytes are one UTF-8 character. They must reach the disk unchanged, with no
    // mark in front.
    FileTool::SaveFile(std::string("h\xC3\xA9llo"), base, "t.txt");
    EXPECT_EQ(Slurp(root_ / "t.txt"), "h\xC3\xA9llo");
    EXPECT_THROW(FileTool::SaveFile(std::string("x"), base, "nofolder/t.txt"), std::runtime_error);
    EXPECT_FALSE(fs::exists(root_ / "nofolder"));
}

// Writing ends each line with "\n", the last one included, and reading treats that final
// terminator as an end, not as the start of another line. That is why three lines come back as
// three.
TEST_F(FileToolTest, LinesRoundTripAndLineSplitting) {
    FileTool::SaveFile(P("lines.txt"), std::vector<std::string>{"one", "", "three"});
    EXPECT_EQ(Slurp(root_ / "lines.txt"), "one\n\nthree\n");
    EXPECT_THAT(FileTool::ReadFile(P("lines.txt")), ElementsAre("one", "", "three"));

    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // The edge cases of splitting: empty content has no lines, but a lone "\n" is one empty line.
    // "\r\n" loses both characters, a "\r" inside a line stays, and a leading byte order mark is
    // dropped from the first line.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBFx\ny", {"x", "y"}},
        {"keep\rinner\n", {"keep\rinner"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Put(root_ / "in.txt", cases[i].content);
        EXPECT_EQ(FileTool::ReadFile(P("in.txt")), cases[i].lines);
    }

    Put(root_ / "bom.txt", "\xEF\xBB\xBFtext\r\n");
    // FileRead drops the byte order mark as ReadFile does, but leaves line endings untouched.
    EXPECT_EQ(FileTool::FileRead(P("bom.txt")), "text\r\n");
    EXPECT_THROW(FileTool::ReadFile(P("missing.txt")), std::runtime_error);
    EXPECT_THROW(FileTool::FileRead(P("missing.txt")), std::runtime_error);
}

TEST_F(FileToolTest, SaveFileTestCompletesAfterWritingAndCarriesErrors) {
    std::vector<std::uint8_t> data = Bytes("async bytes");
    auto done = FileTool::SaveFileTest(data, P("async") + "/", "deep/x.bin");
    data.clear();  // the task has its own copy
    // Waits for the task, so the file is complete before it is read below.
    done.get();
    EXPECT_EQ(Slurp(root_ / "async/deep/x.bin"), "async bytes");

    Put(root_ / "blocker", "file");
    // The base is a regular file, so the write cannot succeed. The error is held by the returned
    // object and surfaces at get(), not at this call.
    auto failed = FileTool::SaveFileTest(Bytes("x"), P("blocker") + "/", "y.bin");
    EXPECT_THROW(failed.get(), std::runtime_error);
}

// ---- Path text ------------------------------------------------------------------------------

TEST(FileToolPathText, GetFolderName) {
    // The result is the segment before the last separator. "a/b/" therefore gives "b", while "a/b"
    // gives "a" because its last segment counts as the file name, extension or not. "/x" has
    // nothing before the separator and gives an empty string; text without a separator throws.
    EXPECT_EQ(FileTool::GetFolderName("a/b/c.txt"), "b");
    EXPECT_EQ(FileTool::GetFolderName("/data/Game_1/main.lua"), "Game_1");
    EXPECT_EQ(FileTool::GetFolderName("a/b/"), "b");
    EXPECT_EQ(FileTool::GetFolderName("a/b"), "a");
    EXPECT_EQ(FileTool::GetFolderName("/x"), "");
    EXPECT_THROW(FileTool::GetFolderName("c.txt"), std::runtime_error);
    EXPECT_THROW(FileTool::GetFolderName(""), std::runtime_error);
}

// Expects the folders between the start folder and the file name. An empty result is ambiguous:
// the file may lie directly in the start folder, or the start folder may not occur in the path.
TEST(FileToolPathText, CreateRelativePath) {
    struct Case {
        const char* start;
        const char* full;
        const char* expected;
    };
    const Case cases[] = {
        {"Assets", "/p/Assets/ui/img/x.png", "ui/img"},
        {"Assets", "/p/Assets/ui/x.png", "ui"},
        {"Assets", "/p/Assets/x.png", ""},
        {"Lua", "/p/Lua/a/LuaX/b/f.lua", "a/LuaX/b"},  // first occurrence
        {"Assets", "/p/other/x.png", ""},
        {"Assets", "x.png", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileTool::CreateRelativePath(c.start, c.full), c.expected) << c.full;
}

// ---- Folders --------------------------------------------------------------------------------

TEST_F(FileToolTest, RenameFolderCreatePathAndContentReplace) {
    Put(root_ / "old/inner/f.txt", "x");
    FileTool::RenameFolder(P("old"), P("new"));
    EXPECT_FALSE(fs::exists(root_ / "old"));
    EXPECT_EQ(Slurp(root_ / "new/inner/f.txt"), "x");

    // The last segment is taken as a file name, so only "a/b" is created. With a bare name there
    // is no folder part, and even the base folder is not made.
    FileTool::CreatePath(P("cp"), "a/b/c.txt");
    EXPECT_TRUE(fs::is_directory(root_ / "cp/a/b"));
    EXPECT_FALSE(fs::exists(root_ / "cp/a/b/c.txt"));
    FileTool::CreatePath(P("flat"), "c.txt");
    EXPECT_FALSE(fs::exists(root_ / "flat"));

    // The replacement works line by line, so it also normalises the file: "\r\n" becomes "\n" and
    // the last line gains a terminator. "foofoo" becoming "fofo" shows that every match in a line
    // is replaced.
    Put(root_ / "r.txt", "foo bar foo\r\nnone\nfoofoo");
    FileTool::FileContentReplace(P("r.txt"), "foo", "fo");
    EXPECT_EQ(Slurp(root_ / "r.txt"), "fo bar fo\nnone\nfofo\n");
    // An empty search text must change nothing, since it would otherwise match at every position.
    FileTool::FileContentReplace(P("r.txt"), "", "zzz");
    EXPECT_EQ(Slurp(root_ / "r.txt"), "fo bar fo\nnone\nfofo\n");
}

TEST_F(FileToolTest, ClearFolderEmptiesTheTreeButKeepsTheFolder) {
    Put(root_ / "c/a.txt", "1");
    Put(root_ / "c/sub/deep/b.txt", "2");
    // Read-only files must not stop the clearing; on Windows that attribute blocks deletion.
    fs::permissions(root_ / "c/sub/deep/b.txt", fs::perms::owner_read, fs::perm_options::replace);
    Put(root_ / "outside/keep.txt", "3");
    fs::create_directory_symlink(root_ / "outside", root_ / "c/link");

    FileTool::ClearFolder(P("c"));
    EXPECT_TRUE(fs::is_directory(root_ / "c"));
    EXPECT_TRUE(fs::is_empty(root_ / "c"));
    EXPECT_EQ(Slurp(root_ / "outside/keep.txt"), "3");  // the link went, not its target
    EXPECT_THROW(FileTool::ClearFolder(P("missing")), std::runtime_error);
}

class FileToolTreeTest : public FileToolTest {
protected:
    // Each file holds its own relative path as content, so a copy can be traced back to its
    // source.
    void SetUp() override {
        FileToolTest::SetUp();
        for (const char* file : {"src/a.lua", "src/a.lua.meta", "src/b.txt", "src/pack.zip", "src/sub/c.lua",
                                 "src/sub/d.bytes", "src/sub/d.bytes.meta", "src/sub/deeper/e.lua"})
            Put(root_ / file, file);
    }
    std::vector<std::string> FilesBelow(const std::string& rel) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root_ / rel))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root_ / rel).string());
        // Directory iteration has no defined order, and ElementsAre compares by position, so the
        // list is sorted here.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FileToolTreeTest, CollectionFileFiltersByExtensionAndException) {
    const std::string src = P("src");
    std::vector<std::string> list{"kept"};
    // Results are appended after what the list already holds. Only the last extension counts, so
    // "a.lua.meta" is not a ".lua" file.
    FileTool::CollectionFile(src, ".lua", list);
    EXPECT_THAT(list, ElementsAre("kept", src + "/a.lua", src + "/sub/c.lua", src + "/sub/deeper/e.lua"));

    list.clear();
    // An empty extension accepts every file, and the last argument then removes one extension.
    FileTool::CollectionFile(src, "", list, "meta");
    EXPECT_THAT(list, ElementsAre(src + "/a.lua", src + "/b.txt", src + "/pack.zip", src + "/sub/c.lua",
                                  src + "/sub/d.bytes", src + "/sub/deeper/e.lua"));

    list.clear();
    FileTool::CollectionFile(src, "meta", list);  // the dot may be left out
    EXPECT_THAT(list, ElementsAre(src + "/a.lua.meta", src + "/sub/d.bytes.meta"));

    // Kept last because it alters the tree the earlier expectations rely on.
    FileTool::DeleteAllFileByExtension(src, ".lua");
    EXPECT_THAT(FilesBelow("src"), ElementsAre("a.lua.meta", "b.txt", "pack.zip", "sub/d.bytes", "sub/d.bytes.meta"));
}

TEST_F(FileToolTreeTest, CopyHelpersSkipMetaAndExceptedExtensions) {
    FileTool::CopyDirectoryAll(P("src"), P("all"));
    EXPECT_THAT(FilesBelow("all"), ElementsAre("a.lua", "b.txt", "pack.zip", "sub/c.lua", "sub/d.bytes",
                                               "sub/deeper/e.lua"));
    EXPECT_EQ(Slurp(root_ / "all/sub/c.lua"), "src/sub/c.lua");
    FileTool::CopyDirectoryAll(P("src"), P("all"));  // a second run overwrites
    EXPECT_EQ(FilesBelow("all").size(), 6u);

    // Without a list, zip files are left out as well, unlike CopyDirectoryAll.
    FileTool::CopyDirectory(P("src"), P("nozip"));
    EXPECT_THAT(FilesBelow("nozip"), ElementsAre("a.lua", "b.txt", "sub/c.lua", "sub/d.bytes", "sub/deeper/e.lua"));

    // Meta files stay out although the given list does not name them.
    FileTool::CopyDirectory(P("src"), P("some"), {".zip", ".lua"});
    EXPECT_THAT(FilesBelow("some"), ElementsAre("b.txt", "sub/d.bytes"));

    fs::create_directories(root_ / "lua");
    Put(root_ / "lua/a.bytes", "stale");
    // Files with the .lua extension are copied under the new extension: "a.lua" lands on "a.bytes"
    // and replaces the stale text.
    FileTool::CopyLua(P("src"), P("lua"), ".bytes");
    EXPECT_THAT(FilesBelow("lua"), ElementsAre("a.bytes"));  // direct files only, replaced
    EXPECT_EQ(Slurp(root_ / "lua/a.bytes"), "src/a.lua");
}

// Both collectors list a parent before its children and siblings in sorted order. The tree mixes
// names that are taken with ones that are not: "Other" and ".vscode" are skipped, and "Lobby" is
// listed without its "Sub".
TEST_F(FileToolTest, CollectionFolderAndBuildLuadFolder) {
    for (const char* dir : {"lua/Start/Common/Deep", "lua/Start/.vscode/inner", "lua/Start/Game_Inner", "lua/Lobby/Sub",
                            "lua/Game_Slots", "lua/Other", "lua/.vscode"})
        fs::create_directories(root_ / dir);
    const std::string lua = P("lua");

    std::vector<std::string> names;
    FileTool::CollectionFolder(lua, false, names);
    EXPECT_THAT(names, ElementsAre("Game_Slots", "Lobby", "Start", "Game_Inner"));

    std::vector<std::string> full;
    FileTool::CollectionFolder(lua, true, full);
    EXPECT_THAT(full, ElementsAre(lua + "/Game_Slots", lua + "/Lobby", lua + "/Start", lua + "/Start/Game_Inner"));

    std::vector<std::string> build;
    // Below "Start" this variant also takes "Common" and "Deep", which CollectionFolder passes
    // over, but still leaves out ".vscode" with everything inside it.
    FileTool::CollectionBuildLuadFolder(lua, false, build);
    EXPECT_THAT(build, ElementsAre("Game_Slots", "Lobby", "Start", "Common", "Deep", "Game_Inner"));

    std::vector<std::string> buildFull;
    FileTool::CollectionBuildLuadFolder(lua, true, buildFull);
    EXPECT_THAT(buildFull, ElementsAre(lua + "/Game_Slots", lua + "/Lobby", lua + "/Start", lua + "/Start/Common",
                                       lua + "/Start/Common/Deep", lua + "/Start/Game_Inner"));

    std::vector<std::string> none;
    FileTool::CollectionFolder(P("lua/Other"), false, none);
    EXPECT_THAT(none, IsEmpty());
}

}  // namespace
