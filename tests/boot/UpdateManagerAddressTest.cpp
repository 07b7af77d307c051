// The content-server address layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UpdateManagerTestSupport.h"
#include "boot/ContentAddress.h"
#include "boot/VersionFileInfo.h"
#include "engine/platform/Application.h"

namespace {

using Orvane::ContentAddress;
using Orvane::VersionFileInfo;

// The platform root is joined without trimming, so a trailing slash on the server address stays as
// a double slash. Manifest does absorb one trailing slash on its root, so both manifest calls give
// the same address.
TEST(UpdateContentAddressTest, RootVersionListAndManifest) {
    EXPECT_EQ(ContentAddress::PlatformRoot("http://cdn.example", "Android"), "http://cdn.example/version/Android");
    EXPECT_EQ(ContentAddress::PlatformRoot("http://cdn.example/", "iOS"), "http://cdn.example//version/iOS");
    const std::string root = "http://cdn.example/version/Android";
    EXPECT_EQ(ContentAddress::VersionList(root, 1700000000), root + "/version.txt?time=1700000000");
    // The manifest query is "time = 42" with its spaces escaped: "%2042" reads as the escape %20
    // followed by 42.
    EXPECT_EQ(ContentAddress::Manifest(root, "1.0.3", 42), root + "/1.0.3/versions.csv?time%20=%2042");
    EXPECT_EQ(ContentAddress::Manifest(root + "/", "1.0.3", 42), root + "/1.0.3/versions.csv?time%20=%2042");
    // A version becomes a folder name below the root, so empty, absolute and climbing values give
    // no address. The last one starts with a plain folder, but its two ".." steps lead one level
    // above the root.
    for (const char* bad : {"", "..", "../1.0.3", "/1.0.3", "1.0.3/../../x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ContentAddress::Manifest(root, bad, 42), std::nullopt);
    }
}

TEST(UpdateContentAddressTest, FileAddressesOfEntries) {
    const std::string root = "http://cdn.example/version/Android";
    struct Case {
        VersionFileInfo entry;
        std::optional<std::string> expected;
    };
    // Dot segments are dropped, and "?" and "#" are escaped because they would otherwise start a
    // query or a fragment. A path or a version that could leave the root gives no address, and
    // neither does an empty path.
    const std::vector<Case> cases = {
        {{"a.bundle", "m", 1, "1.0.1"}, root + "/1.0.1/a.bundle"},
        {{"luabytes/start", "m", 1, ""}, root + "/1.0.4/luabytes/start"},  // empty version: the latest
        {{"./x/./y", "m", 1, "1.0.2"}, root + "/1.0.2/x/y"},
        {{"sp ace?#.bundle", "m", 1, "1.0.2"}, root + "/1.0.2/sp%20ace%3F%23.bundle"},
        {{"../secret", "m", 1, "1.0.2"}, std::nullopt},
        {{"/etc/passwd", "m", 1, "1.0.2"}, std::nullopt},
        {{"a/../../b", "m", 1, "1.0.2"}, std::nullopt},
        {{"a.bundle", "m", 1, "../1.0.2"}, std::nullopt},
        {{"", "m", 1, "1.0.2"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace shows the version as well, since several cases differ only in that field.
        SCOPED_TRACE(c.entry.path + " @ " + c.entry.version);
        EXPECT_EQ(ContentAddress::File(root, c.entry, "1.0.4"), c.expected);
    }
}

// The download drivers build file addresses from the manager's context; for contained
// entries they agree with the layout.
class UpdateContextAddressTest : public UpdateTest::UpdateFixture {};

// The context takes its root from remoteUrl and its fallback version from latestVersion, so both
// are set before it is made.
TEST_F(UpdateContextAddressTest, DriversUseTheSameLayout) {
    UpdateTest::UpdateManager* m = manager();
    m->remoteUrl = "http://cdn.example";
    m->latestVersion = "1.0.4";
    const Orvane::DownloadContext context = m->MakeDownloadContext();
    EXPECT_EQ(context.platformRoot, "http://cdn.example/version/Android");
    EXPECT_FALSE(context.packageMode);
    EXPECT_EQ(context.dataFolder, std::filesystem::path(Engine::Application::persistentDataPath()));
    // The first entry names its own version and the second leaves it empty, so both ways of
    // choosing the folder are compared. For "l/s" the two sides must agree on the 1.0.4 folder.
    for (const VersionFileInfo& e : {VersionFileInfo{"a.bundle", "m", 1, "1.0.1"}, VersionFileInfo{"l/s", "m", 1, ""}})
        EXPECT_EQ(context.RemoteAddress(e), ContentAddress::File(context.platformRoot, e, "1.0.4"));
}

}  // namespace
