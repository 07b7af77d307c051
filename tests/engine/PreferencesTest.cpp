/*
 * Checks a key-value store that is kept in a JSON file by writing through one Preferences object
 * and reading back through a second one built on the same path. The fixture gives each test its
 * own folder and a path at which no file exists yet; some tests put hand-written text there first.
 * Constructing Preferences loads the file, and with auto-save on, each change reaches disk at
 * once, so a second object sees it while the first is still alive. Load problems are observed
 * through captured log warnings, so a capture must be opened before the object is constructed.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Engine::Preferences;
using Engine::ScopedLogCapture;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running at the same time apart; the suite and test
        // names keep tests within one process apart.
        dir_ = fs::temp_directory_path() /
               ("orvane-prefs-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Process ids get reused, so a folder left by a run that never reached TearDown could
        // still hold a prefs.json that this test would load.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void WriteText(const fs::path& path, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed by the end of this statement and
        // the text can be read back straight away. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static fs::path With(const fs::path& path, const char* suffix) {
        fs::path p = path;
        // += appends to the file name without a separator, giving prefs.json.tmp; /= would name a
        // child of prefs.json instead.
        p += suffix;
        return p;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PreferencesTest, ValuesOfEveryTypeSurviveAReload) {
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        Preferences prefs(file_);
        prefs.SetInt("languageid", 2);
        prefs.SetInt("min", std::numeric_limits<int>::min());
        prefs.SetInt("max", std::numeric_limits<int>::max());
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        prefs.SetFloat("negzero", -0.f);
        prefs.SetFloat("inf", -std::numeric_limits<float>::infinity());
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetString("copyVersion", "1.0.3");
        prefs.SetString("empty", "");
        prefs.SetString("nul", withNul);
        prefs.SetString("quote", "say \"hi\"\\\n\t");
        prefs.SetString("名前", "プレイヤー 🎰 Ünïcode");
    }
    Preferences prefs(file_);
    EXPECT_EQ(2, prefs.GetInt("languageid"));
    EXPECT_EQ(std::numeric_limits<int>::min(), prefs.GetInt("min"));
    EXPECT_EQ(std::numeric_limits<int>::max(), prefs.GetInt("max"));
    EXPECT_EQ(0.1f, prefs.GetFloat("volume"));
    EXPECT_EQ(std::numeric_limits<float>::denorm_min(), prefs.GetFloat("tiny"));
    // -0 compares equal to 0, so the sign bit is tested. The default of 1 has that bit clear, so a
    // lost entry fails here too.
    EXPECT_TRUE(std::signbit(prefs.GetFloat("negzero", 1.f)));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), prefs.GetFloat("inf"));
    EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
    EXPECT_EQ("1.0.3", prefs.GetString("copyVersion"));
    EXPECT_TRUE(prefs.HasKey("empty"));
    // The non-empty default shows that a stored empty string counts as a value and is not replaced
    // by the default.
    EXPECT_EQ("", prefs.GetString("empty", "default"));
    EXPECT_EQ(withNul, prefs.GetString("nul"));
    EXPECT_EQ("say \"hi\"\\\n\t", prefs.GetString("quote"));
    EXPECT_EQ("プレイヤー 🎰 Ünïcode", prefs.GetString("名前"));
    EXPECT_FALSE(fs::exists(With(file_, ".tmp")));
}

TEST_F(PreferencesTest, ReadsTheFileFormat) {
    // The last entry gives a float as the whole number 2, which must load like 2.0 and cause no
    // warning.
    WriteText(file_, R"({"copyVersion": {"t": "string", "v": "2.1"},
                         "languageid": {"t": "int", "v": 3},
                         "volume": {"t": "float", "v": 0.5},
                         "whole": {"t": "float", "v": 2}})");
    ScopedLogCapture cap;
    Preferences prefs(file_);
    EXPECT_EQ("2.1", prefs.GetString("copyVersion"));
    EXPECT_EQ(3, prefs.GetInt("languageid"));
    EXPECT_EQ(0.5f, prefs.GetFloat("volume"));
    EXPECT_EQ(2.f, prefs.GetFloat("whole"));
    EXPECT_EQ(0u, cap.Count(LogLevel::Warning));
}

// Float values read exactly from their text, also where RapidJSON's own full-precision reader
// crashed; the words the writer uses for NaN and the infinities read back.
TEST_F(PreferencesTest, FloatTextsReadExactly) {
    struct Case {
        std::string text;
        float value;
    };
    // The first two texts are about 4.4e-340 and 4e-349, below the smallest double (about
    // 4.9e-324), so they must read as zero rather than be rejected. The next two are the smallest
    // and largest positive floats, where a slight misreading would give zero or go out of range.
    const Case cases[] = {
        {"44444.44444444444444444e-344", 0.f},
        {"0." + std::string(348, '0') + "4", 0.f},
        {"1.401298464324817e-45", std::numeric_limits<float>::denorm_min()},
        {"3.4028234663852886e38", std::numeric_limits<float>::max()},
        {"0.30000001192092896", 0.3f},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        // Shortened because the second text is 351 characters long.
        SCOPED_TRACE(c.text.substr(0, 40));
        WriteText(file_, R"({"a": {"t": "float", "v": )" + c.text + "}}");
        ScopedLogCapture cap;
        Preferences prefs(file_);
        EXPECT_EQ(0u, cap.Count(LogLevel::Warning));
        // No case expects 7, so an entry that was skipped on load cannot pass for one that was
        // read.
        const float got = prefs.GetFloat("a", 7.f);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(c.value, got);
    }
}

TEST_F(PreferencesTest, AKeyHoldsOneTypeAndWrongTypesReadAsDefault) {
    Preferences prefs(file_);
    EXPECT_EQ(0, prefs.GetInt("missing"));
    EXPECT_EQ(0.f, prefs.GetFloat("missing"));
    EXPECT_EQ("", prefs.GetString("missing"));
    EXPECT_EQ(-4, prefs.GetInt("missing", -4));
    EXPECT_EQ(1.5f, prefs.GetFloat("missing", 1.5f));
    EXPECT_EQ("d", prefs.GetString("missing", "d"));
    EXPECT_FALSE(prefs.HasKey("missing"));

    prefs.SetInt("k", 5);
    EXPECT_EQ(9.f, prefs.GetFloat("k", 9.f));
    EXPECT_EQ("d", prefs.GetString("k", "d"));
    // Setting a key with another type replaces the entry. The string "5" is not converted, so
    // GetInt falls back to its default of 7.
    prefs.SetString("k", "5");
    EXPECT_EQ(7, prefs.GetInt("k", 7));
    EXPECT_EQ("5", prefs.GetString("k"));
    prefs.SetFloat("k", 2.5f);
    EXPECT_EQ("d", prefs.GetString("k", "d"));

    Preferences reloaded(file_);
    EXPECT_EQ(2.5f, reloaded.GetFloat("k"));
    EXPECT_EQ(7, reloaded.GetInt("k", 7));
}

TEST_F(PreferencesTest, DeletionsPersist) {
    {
        Preferences prefs(file_);
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        prefs.SetString("c", "3");
        prefs.DeleteKey("b");
        // Deleting a key that was never set must be harmless and leave the other entries as they
        // are.
        prefs.DeleteKey("never-set");
    }
    {
        Preferences prefs(file_);
        EXPECT_TRUE(prefs.HasKey("a"));
        EXPECT_FALSE(prefs.HasKey("b"));
        EXPECT_EQ("3", prefs.GetString("c"));
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("a"));
    }
    Preferences prefs(file_);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("c"));
}

TEST_F(PreferencesTest, WithoutAutoSaveOnlySaveWrites) {
    Preferences prefs(file_);
    prefs.SetAutoSave(false);
    prefs.SetInt("a", 1);
    // A fresh object is used because prefs itself would already report the key from memory.
    EXPECT_FALSE(Preferences(file_).HasKey("a"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(1, Preferences(file_).GetInt("a"));

    // Load() goes back to what the file holds.
    prefs.SetInt("a", 2);
    // Auto-save is still off, so the 2 exists in memory alone and loading replaces it with the
    // saved 1.
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(1, prefs.GetInt("a"));
}

TEST_F(PreferencesTest, AnInterruptedSaveLeavesTheOldValues) {
    {
        Preferences prefs(file_);
        prefs.SetString("copyVersion", "1.0.0");
        prefs.SetInt("languageid", 1);
    }
    // What a crash between writing the temporary and renaming it leaves behind.
    const fs::path tmp = With(file_, ".tmp");
    WriteText(tmp, "{\"copyVersion\": {\"t\": \"str");

    ScopedLogCapture cap;
    Preferences prefs(file_);
    EXPECT_EQ("1.0.0", prefs.GetString("copyVersion"));
    EXPECT_EQ(1, prefs.GetInt("languageid"));
    // A leftover temporary is neither loaded nor reported; the next save then clears it away.
    EXPECT_EQ(0u, cap.Count(LogLevel::Warning));

    prefs.SetString("copyVersion", "1.0.1");
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ("1.0.1", Preferences(file_).GetString("copyVersion"));
    EXPECT_EQ(1, Preferences(file_).GetInt("languageid"));
}

TEST_F(PreferencesTest, ADamagedFileIsReportedAndKeptAsBad) {
    struct Case {
        const char* label;
        std::string content;
        const char* problem;
        std::size_t kept;  // readable entries
    };
    // A syntax error loses the whole file, even entries before it: "cut short" keeps nothing
    // although "a" is complete. Well-formed JSON is judged entry by entry. In the last case "b"
    // has text for an int, "c" is 2^32 and too big for int, "d" is not an object, "e" has an
    // unsupported type and "f" exceeds the float range, so five are skipped and "a" stays. 2e308
    // overflows even a double and so fails the parse, while 1e300 costs one entry.
    const Case cases[] = {
        {"empty file", "", "not valid JSON", 0},
        {"cut short", "{\"a\": {\"t\": \"int\", \"v\": 1}, \"b\": {\"t\"", "not valid JSON", 0},
        {"trailing bytes", "{} xyz", "not valid JSON", 0},
        {"not an object", "[1, 2]", "top level", 0},
        // RapidJSON lets a fraction or an exponent follow NaN and reads past the text on them.
        {"NaN with exponent", R"({"a": {"t": "int", "v": 1}, "b": {"t": "float", "v": NaNe88}})", "Invalid value", 0},
        {"Infinity with fraction", R"({"a": {"t": "int", "v": 1}, "b": {"t": "float", "v": -Inf.5}})", "Invalid value", 0},
        {"number too big", R"({"a": {"t": "int", "v": 1}, "b": {"t": "float", "v": 2e308}})", "Number too big", 0},
        {"bad entries",
         R"({"a": {"t": "int", "v": 1}, "b": {"t": "int", "v": "x"}, "c": {"t": "int", "v": 4294967296},)"
         R"( "d": 5, "e": {"t": "bool", "v": true}, "f": {"t": "float", "v": 1e300}})",
         "5 entries skipped", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The copy kept by the previous case would otherwise break the check that loading alone
        // creates none.
        fs::remove(With(file_, ".bad"));
        WriteText(file_, c.content);

        ScopedLogCapture cap;
        Preferences prefs(file_);
        EXPECT_EQ(1u, cap.Count(LogLevel::Warning, file_.string()));
        EXPECT_EQ(1u, cap.Count(LogLevel::Warning, c.problem));
        EXPECT_EQ(c.kept > 0, prefs.HasKey("a"));
        EXPECT_FALSE(prefs.HasKey("b"));
        // Nothing is touched until something is saved.
        EXPECT_EQ(c.content, ReadText(file_));
        EXPECT_FALSE(fs::exists(With(file_, ".bad")));

        prefs.SetString("new", "value");
        // The first save sets the damaged text aside byte for byte before prefs.json gets its new
        // content.
        EXPECT_EQ(c.content, ReadText(With(file_, ".bad")));

        ScopedLogCapture after;
        Preferences reloaded(file_);
        EXPECT_EQ(0u, after.Count(LogLevel::Warning));
        EXPECT_EQ("value", reloaded.GetString("new"));
        // Entries that survived the damaged load are written out again with the new one, so "a" is
        // still there after the reload.
        EXPECT_EQ(c.kept > 0, reloaded.HasKey("a"));

        // Once replaced, the next save leaves the kept copy alone.
        reloaded.SetInt("more", 1);
        EXPECT_EQ(c.content, ReadText(With(file_, ".bad")));
    }
}

TEST_F(PreferencesTest, SavesIntoAFolderThatDoesNotExistYet) {
    const fs::path nested = dir_ / "data" / "deeper" / "prefs.json";
    {
        Preferences prefs(nested);
        prefs.SetInt("languageid", 4);
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(4, Preferences(nested).GetInt("languageid"));
}

TEST_F(PreferencesTest, AFailedSaveIsReportedOnceAndKeepsTheValues) {
    // A plain file stands where a folder is needed, so the folder cannot be created whatever
    // rights the test runs with.
    WriteText(dir_ / "not-a-folder", "x");
    const fs::path blocked = dir_ / "not-a-folder" / "prefs.json";
    ScopedLogCapture cap;
    Preferences prefs(blocked);
    prefs.SetInt("a", 1);
    prefs.SetInt("a", 2);
    EXPECT_FALSE(prefs.Save());
    // Three saves fail, two automatic and one explicit, yet the error is logged once; the explicit
    // call still returns false.
    EXPECT_EQ(1u, cap.Count(LogLevel::Error, "Preferences not saved"));
    EXPECT_EQ(2, prefs.GetInt("a"));
}

}  // namespace
