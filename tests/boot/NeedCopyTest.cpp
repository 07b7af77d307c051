/*
 * Checks the decision whether the content shipped in the package must be copied to the data
 * folder, and the version comparison behind it. The decision draws on three inputs: versions.csv
 * in the data folder, the copyVersion preference and UpdateManager's resVersion, which stands for
 * the package. All three outlast a single call, so the table test sets them anew for each row
 * before asking.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "boot/GloablVersionTool.h"
#include "boot/UpdateManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {

using namespace BootTest;
using Engine::LogLevel;
using Orvane::GloablVersionTool;

// Components compare as numbers, so 1.0.10 is above 1.0.9 and 01.2 equals 1.2. A missing component
// ranks below 0, which puts 1.0 under 1.0.0. There is no order (nullopt) if either side is
// malformed: fewer than two or more than four components, an empty one, a sign, a space, a letter,
// or a number as large as 2147483648.
TEST(ContentVersion, ComparesDottedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    const Case cases[] = {
        {"1.0.10", "1.0.9", 1},     {"1.0.9", "1.0.10", -1},     {"1.2.3.4", "1.2.3.4", 0}, {"1.0", "1.0.0", -1},
        {"1.0.0.0", "1.0.0", 1},    {"01.2", "1.2", 0},          {"2.0", "1.99.99.99", 1},  {"1", "1", std::nullopt},
        {"1.2.3.4.5", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt}, {"-1.0", "1.0", std::nullopt},
        {"1.0 ", "1.0", std::nullopt},      {"1.0.", "1.0", std::nullopt}, {"2147483648.0", "1.0", std::nullopt},
        {"", "1.0", std::nullopt},          {"1.0", "a.b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GloablVersionTool::CompareVersion(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

class NeedCopyTest : public BootFixture {};

// A copy is needed when the manifest is missing or unreadable, when copyVersion is absent, when
// the package is newer than either recorded version, or when a comparison has no order. With
// manifest 1.0.10, copyVersion 1.0.9 and package 1.0.10 the manifest is level, but the older
// copyVersion alone forces the copy.
TEST_F(NeedCopyTest, DecidesWhetherThePackageIsNewer) {
    struct Case {
        const char* name;
        std::optional<std::string> manifest;     // none: no versions.csv in the data folder
        // Absent and empty differ: an absent preference forces a copy, an empty one is skipped and
        // leaves the decision to the manifest version.
        std::optional<std::string> copyVersion;  // none: no preference
        std::string resVersion;
        bool expected;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"no manifest", std::nullopt, "1.0.3", "1.0.3", true, "versions.csv不存在，需要拷贝"},
        {"empty manifest", "", "1.0.3", "1.0.3", true, "versions.csv读取错误，需要拷贝"},
        {"empty first line", "\n1.0.3\n", "1.0.3", "1.0.3", true, "versions.csv读取错误，需要拷贝"},
        {"unterminated first record", "\"1.0.3\n", "1.0.3", "1.0.3", true, "versions.csv读取错误，需要拷贝"},
        {"no copyVersion", "1.0.3\n", std::nullopt, "1.0.3", true, "没有copyVersion 需要拷贝"},
        {"package newer than the copy (numeric)", "1.0.10\n", "1.0.9", "1.0.10", true, "外部版本是1.0.10 app内部版本是1.0.10"},
        {"package newer than the data folder", "1.0.9\n", "1.0.10", "1.0.10", true, "外部版本是1.0.9 app内部版本是1.0.10"},
        {"equal everywhere", "\xEF\xBB\xBF" "1.0.3,x\na,m,1\n", "1.0.3", "1.0.3", false, "外部版本是1.0.3 app内部版本是1.0.3"},
        {"package older", "1.0.3\n", "1.0.3", "1.0.2", false, "外部版本是1.0.3"},
        {"empty copyVersion is not compared", "1.0.3\n", "", "1.0.3", false, "外部版本是1.0.3"},
        {"missing component ranks below 0", "1.0.0\n", "1.0", "1.0.0", true, "外部版本是1.0.0"},
        {"malformed package version", "1.0.3\n", "1.0.3", "1.0.x", true, "外部版本是1.0.3 app内部版本是1.0.x"},
        {"malformed manifest version", "abc\n", "", "1.0.3", true, "外部版本是abc"},
        {"malformed copyVersion", "1.0.3\n", "1", "1.0.3", true, "外部版本是1.0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(data / "versions.csv", ec);
        if (c.manifest) Put(data / "versions.csv", *c.manifest);
        // Deleted first so that a row without a preference doesn't see the value set by the row
        // before it.
        Engine::PlayerPrefs::DeleteKey("copyVersion");
        if (c.copyVersion) Engine::PlayerPrefs::SetString("copyVersion", *c.copyVersion);
        Orvane::UpdateManager::Instance()->resVersion = c.resVersion;

        // Capturing starts after the setup, so the count covers only what NeedCopy logs.
        Engine::ScopedLogCapture cap;
        EXPECT_EQ(GloablVersionTool::NeedCopy(), c.expected);
        EXPECT_EQ(cap.Count(LogLevel::Info, c.logLine), 1u);
    }
}

}  // namespace
