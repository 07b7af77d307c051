/*
 * Checks atomic file writes against a real file system, covering a write that replaces earlier
 * content and one that has to fail. Each test works in a scratch directory built before its body
 * and removed after it, and both tests end by checking that no temporary file is left beside the
 * target.
 */
#include "engine/platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests running at the same time in
        // separate processes out of each other's directory.
        dir_ = fs::temp_directory_path() / ("orvane-atomic-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporary) {
    const fs::path file = dir_ / "new" / "folder" / "data.bin";
    // The explicit length of 8 is needed because the literal begins with a NUL, where a plain
    // C-string constructor would stop and give an empty string.
    const std::string binary("\0\x01\xff text", 8);
    ASSERT_TRUE(Engine::WriteFileAtomically(file, "first version, longer than the next"));
    // The unnamed stream closes at the end of this statement, so the stale bytes are on disk
    // before the next write starts.
    std::ofstream(Engine::AtomicTempPath(file)) << "stale leftover of a crash";
    ASSERT_TRUE(Engine::WriteFileAtomically(file, binary));
    EXPECT_EQ(binary, ReadText(file));
    EXPECT_FALSE(fs::exists(Engine::AtomicTempPath(file)));
}

TEST_F(AtomicFileTest, AFailedReplaceReportsAndCleansUp) {
    // A folder in the file's place cannot be replaced by a rename.
    const fs::path file = dir_ / "occupied";
    fs::create_directories(file / "child");
    std::string error;
    EXPECT_FALSE(Engine::WriteFileAtomically(file, "bytes", &error));
    EXPECT_NE(std::string::npos, error.find(file.string())) << error;
    EXPECT_TRUE(fs::is_directory(file / "child"));
    EXPECT_FALSE(fs::exists(Engine::AtomicTempPath(file)));
}

}  // namespace
