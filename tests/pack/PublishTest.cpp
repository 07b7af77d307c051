// orvane-pack publish and package: the content-server tree a client updates from, and the
// package folder an app boots from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <sys/stat.h>

#include "boot/PathAndName.h"
#include "boot/VersionInfo.h"
#include "tests/pack/PackTestSupport.h"
#include "tools/pack/PackError.h"
#include "tools/pack/Packager.h"
#include "tools/pack/Publisher.h"

namespace PackTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Orvane::Pack::PublishOptions;

// Publishes and packages the fixture's small source folder into temp folders, then reads the
// resulting trees back and compares file sets, hashes, versions, JSON and permissions. VersionsOf
// reduces a versions.csv to a path-to-version map, which is empty when the text doesn't parse, so
// a later at() throws. Tests that publish repeatedly edit sources between calls, and each call
// builds on the tree the earlier ones left on the server. The failure tests also check that a
// refused run leaves the output untouched or absent.
std::map<std::string, std::string> VersionsOf(const fs::path& csv) {
    const auto info = Orvane::VersionInfo::FromCsvText(Slurp(csv), Orvane::ManifestSource::Text);
    std::map<std::string, std::string> out;
    if (info)
        for (const auto& e : info->infoList) out[e->path] = e->version;
    return out;
}

class PublishTest : public PackFixture {
protected:
    // Loads the description again on each call, so files a test has just rewritten take effect.
    // With no argument the version stays unset and the description's 1.0.0 applies.
    Orvane::Pack::PublishResult Publish(std::optional<std::string> version = std::nullopt) {
        Orvane::Pack::BuildOptions options;
        options.version = std::move(version);
        PublishOptions publish;
        publish.server = Dir("server");
        return Orvane::Pack::RunPublish(Load(), options, publish);
    }
    // The last folder is the "platform" value of the fixture's description, so the two must change
    // together.
    fs::path Platform(const std::string& rel = "") const { return Dir("server/version/Android") / rel; }
};

TEST_F(PublishTest, SecondVersionHoldsOnlyChangedFilesAndVersionsCarryForward) {
    const auto first = Publish();
    EXPECT_EQ(first.previousVersion, "");
    const auto v1 = Snapshot(Platform("1.0.0"));
    // The seven are the five bundles of the description, luabytes/start made from the scripts
    // entry, and manifest.
    EXPECT_EQ(v1.size(), 8u);  // seven bundles and versions.csv
    // Another channel's entry must survive the next publish.
    Put(Platform("version.txt"), R"([{"channel": 7, "version": "1.0.0"}, {"channel": 9, "version": "1.0.0"}])");

    // These edits touch one script and one text file, so just luabytes/start and common differ. No
    // bundle or dependency is added, which is why manifest is expected to stay at 1.0.0 below.
    Put(Src("lua/Start/Lua/GameMain.lua"), "return {}\n");
    Put(Src("common/readme.txt"), "hello 2");
    const auto second = Publish("1.0.1");
    EXPECT_EQ(second.previousVersion, "1.0.0");
    EXPECT_THAT(second.copied, ElementsAre("common", "luabytes/start"));
    std::vector<std::string> files;
    // Snapshot returns a sorted map, so the paths arrive in the fixed order that ElementsAre
    // needs.
    for (const auto& [path, bytes] : Snapshot(Platform("1.0.1"))) files.push_back(path);
    EXPECT_THAT(files, ElementsAre("common", "luabytes/start", "versions.csv"));
    EXPECT_EQ(Snapshot(Platform("1.0.0")), v1);  // the old version is left alone

    const auto versions = VersionsOf(Platform("1.0.1/versions.csv"));
    EXPECT_EQ(versions.at("common"), "1.0.1");
    EXPECT_EQ(versions.at("luabytes/start"), "1.0.1");
    EXPECT_EQ(versions.at("manifest"), "1.0.0");
    EXPECT_EQ(versions.at("ui/lobby"), "1.0.0");

    // Every entry is where a client downloads it: platform root / version / path.
    const auto info =
        Orvane::VersionInfo::FromCsvText(Slurp(Platform("1.0.1/versions.csv")), Orvane::ManifestSource::Text);
    // Version and path together must lead to a file with the recorded hash: common resolves to
    // 1.0.1/common, while the unchanged ui/lobby resolves to 1.0.0/ui/lobby.
    for (const auto& e : info->infoList)
        EXPECT_EQ(FileTool::GetFileMd5(Platform(e->version + "/" + e->path).string()), e->md5) << e->path;

    rapidjson::Document list;
    list.Parse(Slurp(Platform("version.txt")).c_str());
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 2u);
    // Channel 7 is updated in its old position and channel 9 keeps its version, so the order of
    // the list is part of what is checked.
    EXPECT_EQ(list[0]["channel"].GetInt(), 7);
    EXPECT_STREQ(list[0]["version"].GetString(), "1.0.1");
    EXPECT_EQ(list[1]["channel"].GetInt(), 9);
    EXPECT_STREQ(list[1]["version"].GetString(), "1.0.0");

    // A third version with one more change still points unchanged files at 1.0.0 / 1.0.1.
    Put(Src("spine/hero.atlas.txt"), "other\n");
    Publish("1.0.2");
    const auto third = VersionsOf(Platform("1.0.2/versions.csv"));
    EXPECT_EQ(third.at("spine"), "1.0.2");
    // common was last changed in 1.0.1, so this value shows that versions carry over from the
    // latest publish and not from the first one.
    EXPECT_EQ(third.at("common"), "1.0.1");
    EXPECT_EQ(third.at("ui/lobby"), "1.0.0");
}

TEST_F(PublishTest, FailedPublishLeavesTheTreeAsItWas) {
    Publish();
    const auto before = Snapshot(Dir("server"));
    // The same version again, with changed content.
    Put(Src("common/readme.txt"), "changed");
    // Called without a version, this asks for 1.0.0 again, which is already on the server; the
    // error must name that version.
    EXPECT_THAT(ErrorOf([&] { Publish(); }), HasSubstr("1.0.0"));
    EXPECT_EQ(Snapshot(Dir("server")), before);
    // A new version whose content does not build.
    Put(Src("ui/lobby/bg.png"), "x");
    // The single byte "x" is no PNG, so the build fails on a version number that would otherwise
    // be acceptable.
    EXPECT_THAT(ErrorOf([&] { Publish("1.0.1"); }), HasSubstr("ui/lobby/bg.png"));
    EXPECT_EQ(Snapshot(Dir("server")), before);
    // Snapshot records regular files only, so an empty 1.0.1 or temporary folder would escape the
    // comparisons above. Listing the platform folder directly catches it.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(Platform())) entries.push_back(e.path().filename().string());
    // directory_iterator gives entries in no specified order.
    std::sort(entries.begin(), entries.end());
    EXPECT_THAT(entries, ElementsAre("1.0.0", "version.txt"));
}

TEST_F(PublishTest, UpdateVersionListSetsTheChannelsFirstEntryAndKeepsOthers) {
    struct Case {
        const char* before;
        int channel;
        const char* after;
    };
    // Empty text starts a new list, and an unknown channel is appended at the end. In the third
    // case channel 3 appears twice: the first entry gets 2.0 and keeps its "note", and the later
    // one with 1.1 is dropped.
    const Case cases[] = {
        {"", 3, R"([{"channel":3,"version":"2.0"}])"},
        {R"([{"channel": 1, "version": "1.0"}])", 3, R"([{"channel":1,"version":"1.0"},{"channel":3,"version":"2.0"}])"},
        {R"([{"channel": 3, "version": "1.0", "note": "x"}, {"channel": 1, "version": "1.0"}, {"channel": 3, "version": "1.1"}])",
         3, R"([{"channel":3,"version":"2.0","note":"x"},{"channel":1,"version":"1.0"}])"},
    };
    for (const Case& c : cases) {
        rapidjson::Document got, want;
        got.Parse(Orvane::Pack::UpdateVersionList(c.before, "version.txt", c.channel, "2.0").c_str());
        want.Parse(c.after);
        // Comparing parsed documents ignores whitespace and the order of object members, but the
        // order of array entries still counts.
        EXPECT_TRUE(got == want) << c.before;
    }
    // A channel written as a string is rejected, not converted; the message gives the file, the
    // line and the index of the entry.
    EXPECT_THAT(ErrorOf([] { Orvane::Pack::UpdateVersionList("[{\"channel\": \"3\"}]", "version.txt", 3, "2.0"); }),
                HasSubstr("version.txt:1: [0]"));
}

TEST_F(PublishTest, PackageFolderHoldsConfigCopyListAndContent) {
    const fs::path out = Dir("package");
    Orvane::Pack::RunPackage(Load(), {}, out);

    rapidjson::Document config;
    config.Parse(Slurp(out / "config.txt").c_str());
    ASSERT_TRUE(config.IsObject());
    EXPECT_STREQ(config["version"].GetString(), "1.0.0");
    EXPECT_EQ(config["channel"].GetInt(), 7);
    EXPECT_STREQ(config["gameParam"].GetString(), "all");

    const auto list = Orvane::PathAndName::ReadList(Slurp(out / "FileInfos.txt"));
    ASSERT_TRUE(list.has_value());
    const auto info = Orvane::VersionInfo::FromCsvText(Slurp(out / "versions.csv"), Orvane::ManifestSource::Text);
    // The copy list has one entry more than the manifest because versions.csv can't list itself;
    // it comes last, after the content in manifest order.
    ASSERT_EQ(list->size(), info->infoList.size() + 1);
    for (std::size_t i = 0; i < info->infoList.size(); ++i) EXPECT_EQ((*list)[i].pathName, info->infoList[i]->path);
    EXPECT_EQ(list->back().pathName, "versions.csv");
    EXPECT_EQ(list->back().path, "");
    std::set<std::string> listed;
    for (const auto& entry : *list) {
        listed.insert(entry.pathName);
        EXPECT_TRUE(fs::is_regular_file(out / entry.pathName)) << entry.pathName;
        const auto slash = entry.pathName.rfind('/');
        // The path field is the folder part of pathName: "ui/lobby" gives "ui", while "common" has
        // no slash and gives an empty string.
        EXPECT_EQ(entry.path, slash == std::string::npos ? "" : entry.pathName.substr(0, slash));
    }
    // Every file of the folder is listed, except the two the boot reads in place.
    for (const auto& [path, bytes] : Snapshot(out)) {
        const bool readInPlace = path == "config.txt" || path == "FileInfos.txt";
        EXPECT_TRUE(readInPlace || listed.count(path)) << path;
    }
    EXPECT_TRUE(listed.count("uiinitloading"));
}

TEST_F(PublishTest, PackageFilesAreCopiedAsTheyAreAndReadInPlace) {
    auto describe = [&](const std::string& patterns) {
        std::string text = kDescription;
        // Inserts the new member before the outermost closing brace, hence the leading comma after
        // "config". Starting from kDescription each time keeps patterns of earlier calls from
        // piling up.
        text.insert(text.rfind('}'), ",\n  \"packageFiles\": " + patterns + "\n");
        Put(Src("pack.json"), text);
    };
    // One file ends in CRLF and the other has no final newline, so any line-ending conversion
    // would show in the comparisons.
    Put(Src("adjust/tok1.txt"), "Deposit:abc123\r\n");
    Put(Src("adjust/tok2.txt"), "Login:def456");
    describe(R"(["adjust/*.txt"])");
    const fs::path out = Dir("package");
    Orvane::Pack::RunPackage(Load(), {}, out);
    EXPECT_EQ(Slurp(out / "adjust/tok1.txt"), "Deposit:abc123\r\n");
    EXPECT_EQ(Slurp(out / "adjust/tok2.txt"), "Login:def456");
    // Not content: the first-start copy list and the manifest leave them out.
    EXPECT_THAT(Slurp(out / "FileInfos.txt"), Not(HasSubstr("adjust")));
    EXPECT_THAT(Slurp(out / "versions.csv"), Not(HasSubstr("adjust")));

    const struct {
        const char* patterns;
        const char* error;
    } bad[] = {
        {R"(["adjust/*.json"])", "packageFiles[0]: matches no file"},
        {R"(["adjust/*", "../x"])", "packageFiles[1]"},
        {R"(["**/config.txt"])", "packageFiles[0]: \"config.txt\" would take the place of a file the package"},
        {R"(["common/readme.txt"])", "\"common/readme.txt\" would take the place"},  // "common" is a bundle
    };
    Put(Src("sub/config.txt"), "{}");
    Put(Src("config.txt"), "{}");
    for (const auto& c : bad) {
        describe(c.patterns);
        EXPECT_THAT(ErrorOf([&] { Orvane::Pack::RunPackage(Load(), {}, Dir("package2")); }), HasSubstr(c.error))
            << c.patterns;
        // The cases share one output folder, so a refused run that left it behind would also
        // disturb the next.
        EXPECT_FALSE(fs::exists(Dir("package2")));
    }
}

// A web server's workers (another user) must read what publish writes, and a package is
// copied by other tools: modes are those of any new file, the umask's.
TEST_F(PublishTest, OutputModesFollowTheUmask) {
    struct Case {
        mode_t umask;
        fs::perms folder;
        fs::perms file;
    };
    // New folders start from 0777 and files from 0666, less the mask bits: with 027 that gives
    // 0750 and 0640.
    const Case cases[] = {
        {022, static_cast<fs::perms>(0755), static_cast<fs::perms>(0644)},
        {027, static_cast<fs::perms>(0750), static_cast<fs::perms>(0640)},
        {077, static_cast<fs::perms>(0700), static_cast<fs::perms>(0600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        // to_string prints the mask in decimal, so 022 shows up as 18 in the folder names and in
        // the trace.
        const fs::path server = Dir("server-" + std::to_string(c.umask));
        const fs::path package = Dir("package-" + std::to_string(c.umask));
        // The mask belongs to the whole process, so the former value is kept and put back once
        // both trees are written; otherwise later tests would create their files under it.
        const mode_t before = ::umask(c.umask);
        PublishOptions publish;
        publish.server = server;
        Orvane::Pack::RunPublish(Load(), {}, publish);
        Orvane::Pack::RunPackage(Load(), {}, package);
        ::umask(before);
        for (const fs::path& root : {server, package}) {
            // The recursive iterator doesn't yield the root itself, so its mode is checked
            // separately.
            EXPECT_EQ(fs::status(root).permissions(), c.folder) << root;
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                const fs::perms want = e.is_directory() ? c.folder : c.file;
                EXPECT_EQ(e.status().permissions(), want) << e.path().lexically_relative(Dir(""));
            }
        }
    }
}

TEST_F(PublishTest, PackageNeedsTheLoadingScreenBundleWithItsTemplate) {
    fs::remove(Src("uiinitloading/uiinitloading.template.json"));
    // Another template keeps the bundle's file pattern matching, so the failure comes from the
    // missing uiinitloading.template.json and not from an empty bundle.
    Put(Src("uiinitloading/other.template.json"), R"({"name": "Other"})");
    EXPECT_THAT(ErrorOf([&] { Orvane::Pack::RunPackage(Load(), {}, Dir("package")); }),
                HasSubstr("uiinitloading.template.json"));
    EXPECT_FALSE(fs::exists(Dir("package")));
}

}  // namespace
}  // namespace PackTest
