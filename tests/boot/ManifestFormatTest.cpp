/*
 * Checks the manifest's CSV form in both directions: text parsed into a VersionInfo, fields
 * escaped for the log, fields quoted for writing, and versions.csv written and read back. The
 * parsing and escaping tests are tables of inputs and expected results that work on text alone,
 * while the fixture tests work in a data folder and also cover writes that cannot finish. Entries
 * are compared by value through one helper, and log lines through a capture opened inside the
 * test. GloablVersionTool keeps manifests in static members, so a local manifest read by one test
 * would outlive it unless cleared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "boot/DownloadContext.h"
#include "boot/GloablVersionTool.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "boot/VersionInfo.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace {

using namespace BootTest;
using Engine::LogLevel;
using Orvane::GloablVersionTool;
using Orvane::ManifestSource;
using Orvane::VersionFileInfo;
using Orvane::VersionInfo;

// Being a string_view, it has to be turned into a std::string before text can be appended with +.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// infoList holds pointers, and comparing those would compare identity. Copying the entries out
// lets two manifests be compared by value and in list order.
std::vector<VersionFileInfo> Entries(const VersionInfo& info) {
    std::vector<VersionFileInfo> out;
    for (const auto& e : info.infoList) out.push_back(*e);
    return out;
}

// ---- reading: the format rules ---------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string text;
    // Decides which version a three-field record ends up with and which info line a successful
    // read must log.
    ManifestSource source;
    // When false, the read must return null, and the row's version and entries are not looked at.
    bool ok;
    std::string version;
    std::vector<VersionFileInfo> entries;
};

// One bad record fails the whole read, even after a good one, as "b,m" does after "a,m,1,v". An
// empty line ends the manifest, so "b,m,bad" behind it does no harm. Sizes must fit 32 bits:
// 4294967295 passes, 4294967296 does not. For "a,m,5" under version 1.0.3 the entry's version is
// 1.0.3 from the data folder but empty from a text.
TEST(ManifestRead, FormatRules) {
    const auto D = ManifestSource::DataFolder;
    const auto T = ManifestSource::Text;
    const std::vector<ReadCase> cases = {
        {"byte-order mark", std::string(kBom) + "1.0.3\na,m,1,1.0.2\n", T, true, "1.0.3", {{"a", "m", 1, "1.0.2"}}},
        {"no byte-order mark", "1.0.3\na,m,1,1.0.2\n", T, true, "1.0.3", {{"a", "m", 1, "1.0.2"}}},
        {"quoted comma", "1.0\n\"a,b\",m,2,v\n", T, true, "1.0", {{"a,b", "m", 2, "v"}}},
        {"doubled quotes", "1.0\n\"say \"\"hi\"\"\",m,2,v\n", T, true, "1.0", {{"say \"hi\"", "m", 2, "v"}}},
        {"quoted stretch inside a field", "1.0\na\"b,c\"d,m,2,v\n", T, true, "1.0", {{"ab,cd", "m", 2, "v"}}},
        {"quoted line break", "1.0\n\"a\nb\",m,2,v\n", T, true, "1.0", {{"a\nb", "m", 2, "v"}}},
        {"white space kept", " 1.0 \n a b , m ,3, v \n", T, true, " 1.0 ", {{" a b ", " m ", 3, " v "}}},
        {"three fields from the data folder", "1.0.3\na,m,5\n", D, true, "1.0.3", {{"a", "m", 5, "1.0.3"}}},
        {"three fields from a text", "1.0.3\na,m,5\n", T, true, "1.0.3", {{"a", "m", 5, ""}}},
        {"extra fields ignored", "1.0,x,y\na,m,1,v,extra\n", T, true, "1.0", {{"a", "m", 1, "v"}}},
        {"empty second line", "1.0\n\na,m,1,v\n", D, true, "1.0", {}},
        {"stop at the first empty line", "1.0\na,m,1,v\n\nb,m,bad\nc\n", T, true, "1.0", {{"a", "m", 1, "v"}}},
        {"CRLF line ends", "1.0\r\na,m,1,v\r\n\r\nb,m,bad\r\n", T, true, "1.0", {{"a", "m", 1, "v"}}},
        {"no final line break", "1.0\na,m,1,v", T, true, "1.0", {{"a", "m", 1, "v"}}},
        {"largest size", "1.0\na,m,4294967295,v\n", T, true, "1.0", {{"a", "m", 4294967295u, "v"}}},
        {"version only", "2.0", T, true, "2.0", {}},
        {"size with a letter", "1.0\na,m,12a,v\n", T, false, "", {}},
        {"negative size", "1.0\na,m,-1,v\n", T, false, "", {}},
        {"size over 32 bits", "1.0\na,m,4294967296,v\n", T, false, "", {}},
        {"size with a space", "1.0\na,m, 1,v\n", T, false, "", {}},
        {"empty size", "1.0\na,m,,v\n", T, false, "", {}},
        {"two-field record", "1.0\na,m,1,v\nb,m\n", D, false, "", {}},
        {"unterminated quote", "1.0\n\"a,m,1,v\n", T, false, "", {}},
        {"empty text", "", T, false, "", {}},
        {"byte-order mark only", std::string(kBom), D, false, "", {}},
        {"empty first line", "\n1.0\n", T, false, "", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each row, so the counts below cover that row alone.
        Engine::ScopedLogCapture cap;
        const auto info = VersionInfo::FromCsvText(c.text, c.source);
        // Fatal on a mismatch, because the checks after it dereference info.
        ASSERT_EQ(info != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(info->version, c.version);
            EXPECT_EQ(Entries(*info), c.entries);
            // The prefix of the logged version tells the two sources apart, and a successful read
            // logs it exactly once.
            EXPECT_EQ(cap.Count(LogLevel::Info, c.source == ManifestSource::DataFolder ? "本地版本" + c.version
                                                                                       : "remoteVersion = " + c.version),
                      1u);
        } else {
            EXPECT_GE(cap.Count(LogLevel::Error), 1u);
        }
    }
}

// The rejected text is quoted in the log, escaped and shortened. In the last row a line break and
// 100 letters come in, and the break plus 63 letters are shown: the limit is 64 characters of
// input, so the two-character escape for the break counts as one.
TEST(ManifestRead, TextWithoutRecordLogsIncorrectFormatWithTheText) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {std::string(kBom), "\"" + std::string(kBom) + "\""},
        {"\nx\n", R"("\nx\n")"},
        {"\n" + std::string(100, 'y'), "\"\\n" + std::string(63, 'y') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Engine::ScopedLogCapture cap;
        EXPECT_EQ(GloablVersionTool::ToRemoteVersionInfo(c.text), nullptr);
        // A rejected text must leave no manifest in the static member either, not just return
        // null.
        EXPECT_EQ(GloablVersionTool::remoteVersionInfo, nullptr);
        EXPECT_EQ(cap.Count(LogLevel::Error, "VersionFile - incorrect format. " + c.shown), 1u);
        // A leftover placeholder would mean that the text was never put into the message.
        EXPECT_FALSE(cap.Contains("{0}"));
    }
}

// Zero, line break, carriage return and tab get their short escapes, other control bytes two
// upper-case hex digits, so 0x1b becomes \x1B. A backslash is doubled, which keeps a literal one
// distinct from an escape. UTF-8 text passes through unchanged.
TEST(ManifestLog, EscapesControlCharactersOfFields) {
    struct Case {
        std::string field;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"luabytes/main.bytes", "luabytes/main.bytes"},
        {std::string("a\0b", 3), R"(a\0b)"},
        {"line\nbreak\r\tend", R"(line\nbreak\r\tend)"},
        {"\x1b[31mred\x7f", R"(\x1B[31mred\x7F)"},
        {"back\\slash", R"(back\\slash)"},
        {"日本.txt", "日本.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Orvane::ManifestCsv::EscapeForLog(c.field), c.shown);
    // The second argument limits the input characters shown: three of six remain, and the dots
    // mark the cut.
    EXPECT_EQ(Orvane::ManifestCsv::EscapeForLog("abcdef", 3), "abc...");
}

class ManifestLogTest : public BootFixture {};

// A manifest path reaches the log when a download or copy refuses it: the line shows it
// escaped, never its raw bytes.
TEST_F(ManifestLogTest, RefusedManifestPathsAreLoggedEscaped) {
    Orvane::DownloadContext context;
    context.dataFolder = data;
    context.packageFolder = package;
    context.packageMode = true;
    // The explicit length of 11 keeps the zero byte and what follows it; a plain literal would end
    // at "evil".
    const VersionFileInfo entry(std::string("evil\0/../x\n", 11), "m", 1, "1.0.0");
    Engine::ScopedLogCapture cap;
    EXPECT_FALSE(context.TargetFile(entry));
    EXPECT_FALSE(context.InitialAddress(entry));
    // One refusal comes from each of the two calls.
    EXPECT_EQ(cap.Count(LogLevel::Error, R"("evil\0/../x\n")"), 2u);
    for (const auto& line : cap.Sink().Entries()) {
        EXPECT_EQ(line.message.find('\0'), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find('\n'), std::string::npos) << line.message;
    }
}

// A comma, a quote or a line break forces quotes around the field, and inner quotes are doubled; a
// space alone does not.
TEST(ManifestCsvWrite, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(Orvane::ManifestCsv::FormatField("plain text"), "plain text");
    EXPECT_EQ(Orvane::ManifestCsv::FormatField("a,b"), "\"a,b\"");
    EXPECT_EQ(Orvane::ManifestCsv::FormatField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(Orvane::ManifestCsv::FormatField("a\nb"), "\"a\nb\"");
    // A record holding one empty field is written as a pair of quotes. Written bare it would be an
    // empty line, which ends the manifest on reading.
    EXPECT_EQ(Orvane::ManifestCsv::Write({{"1.0.3"}, {"a", "m", "1", "v"}, {""}}),
              std::string(kBom) + "1.0.3\na,m,1,v\n\"\"\n");
}

// ---- the data-folder file ------------------------------------------------------------------

class ManifestFileTest : public BootFixture {
protected:
    // The static member would otherwise carry this test's manifest into the next one.
    void TearDown() override { GloablVersionTool::localVersionInfo = nullptr; }
    fs::path File() const { return data / "versions.csv"; }
};

// Each manifest goes through a write, a raw parse and a full read, so both the bytes on disk and
// the rebuilt entries are checked.
TEST_F(ManifestFileTest, WrittenManifestReadsBackWithFourFieldsPerEntry) {
    VersionInfo plain;
    plain.version = "1.0.3";
    plain.AddFileInfo(std::make_shared<VersionFileInfo>("luabytes/main.bytes", "9e107d9d372bb6826bd81d3542a419d6", 512,
                                                        "1.0.3"));
    plain.AddFileInfo(std::make_shared<VersionFileInfo>("game_fruit/symbols", "e4d909c290d0fb1ca068ffaddf22cbd0", 900,
                                                        "1.0.1"));
    VersionInfo tricky;  // empty manifest version, fields that need quoting, an empty entry version
    tricky.AddFileInfo(std::make_shared<VersionFileInfo>("odd, \"name\"\nx", "m", 4294967295u, ""));

    for (const VersionInfo* original : {&plain, &tricky}) {
        ASSERT_TRUE(GloablVersionTool::WriteLocalVersion(*original));
        const std::string raw = Slurp(File());
        EXPECT_TRUE(raw.starts_with(kBom));
        const auto records = Orvane::ManifestCsv::Read(raw);
        ASSERT_TRUE(records);
        // The extra record is the version line, which is why the field check below starts at index
        // 1.
        ASSERT_EQ(records->size(), original->infoList.size() + 1);
        for (std::size_t i = 1; i < records->size(); ++i) EXPECT_EQ((*records)[i].size(), 4u);

        Engine::ScopedLogCapture cap;
        const auto back = GloablVersionTool::ReadLocalVersion(Orvane::PathUtil::SavePath());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(GloablVersionTool::localVersionInfo, back);
        EXPECT_EQ(back->version, original->version);
        EXPECT_EQ(Entries(*back), Entries(*original));
    }
    // The second manifest was written last, so its bytes remain. The empty version, alone in its
    // record, is quoted, while the empty entry version is simply nothing after the last comma.
    EXPECT_EQ(Slurp(File()), std::string(kBom) + "\"\"\n\"odd, \"\"name\"\"\nx\",m,4294967295,\n");
}

// A file that is absent raises an exception, unlike malformed manifest text, for which FromCsvText
// returns null.
TEST_F(ManifestFileTest, ReadingAMissingFileRaises) {
    EXPECT_THROW(GloablVersionTool::ReadLocalVersion(data.string()), Engine::IoError);
}

TEST_F(ManifestFileTest, InterruptedOrFailedWriteKeepsTheOldFile) {
    VersionInfo next;
    next.version = "2.0";
    next.AddFileInfo(std::make_shared<VersionFileInfo>("a", "m2", 2, "2.0"));

    // A crash during an earlier write left a torn temporary: the next write replaces it.
    const std::string old = std::string(kBom) + "1.0\na,m1,1,1.0\n";
    Put(File(), old);
    // The leftover sits exactly where the next write puts its own temporary, so that write has to
    // cope with an occupied path.
    Put(Engine::AtomicTempPath(File()), "\x01garbage,\"");
    ASSERT_TRUE(GloablVersionTool::WriteLocalVersion(next));
    EXPECT_EQ(Slurp(File()), next.ToCsvText());
    EXPECT_FALSE(fs::exists(Engine::AtomicTempPath(File())));

    // The temporary cannot be created: the write fails and the old file stays whole.
    Put(File(), old);
    // A folder at the temporary's path cannot be opened as a file, and the entry inside it keeps a
    // plain remove from clearing it.
    fs::create_directories(Engine::AtomicTempPath(File()) / "blocker");
    {
        Engine::ScopedLogCapture cap;
        EXPECT_FALSE(GloablVersionTool::WriteLocalVersion(next));
        EXPECT_EQ(cap.Count(LogLevel::Error, "versions.csv not written"), 1u);
    }
    EXPECT_EQ(Slurp(File()), old);

    // The data folder itself is not a folder: nothing is written, the file is untouched.
    fs::remove_all(data);
    // A plain file now stands where the folder was, so no path below it can be created.
    Put(data, "not a folder");
    {
        Engine::ScopedLogCapture cap;
        EXPECT_FALSE(GloablVersionTool::WriteLocalVersion(next));
        EXPECT_EQ(cap.Count(LogLevel::Error, "versions.csv not written"), 1u);
    }
    EXPECT_EQ(Slurp(data), "not a folder");
}

}  // namespace
