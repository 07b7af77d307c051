// Content that fails to start is rolled back: real host processes update from a real HTTP
// server to a signed version whose main module is broken; after two failed starts the
// third start runs the previous version from the files the download pass kept aside, says
// why, and the broken version is not fetched again until a newer one is published.
#include <gtest/gtest.h>

#include <string>

#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"

namespace {

using namespace E2e;

constexpr int kScriptsFailed = 4;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(RollbackEndToEnd, AVersionThatFailsToStartTwiceGivesWayToThePreviousOne) {
    TempDir temp("orvane-e2e-rollback");
    const fs::path www = temp.path() / "www", package = temp.path() / "package", data = temp.path() / "data";
    fs::create_directories(www);
    ContentServer server(www.string());
    const fs::path key = temp.path() / "content.key";
    RunPack({"keygen", "--out", key.string()});

    ContentSource src(temp.path() / "src", server.url());
    src.SetExtraConfig(R"("rollback": true, "contentPublicKey": ")" + Trimmed(ReadFile(key.string() + ".pub")) + "\"");
    src.SignWith(key);
    src.Put("data/a.txt", "one");
    src.SetBundle("data/a", {"data/a.txt"});
    src.Package("1.0.0", package);
    src.Publish("1.0.0", www);
    const std::optional<Manifest> first = ReadManifest(VersionFolder(www, "1.0.0") / "versions.csv");
    ASSERT_TRUE(first);

    src.Put("data/a.txt", "two");
    src.SetStartScript("error('the main module is broken')\n");
    src.Publish("1.0.1", www);

    // Starts 1 and 2: the update arrives, its scripts fail both times.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const ProcessResult r = RunHost(package, data, temp.path() / ("start" + std::to_string(start) + ".txt"));
        EXPECT_EQ(r.exitCode, kScriptsFailed) << r.Describe();
        EXPECT_TRUE(r.Has("the main module is broken")) << r.Describe();
        EXPECT_FALSE(r.Has("failed to reach GameMain.Start")) << r.Describe();
        EXPECT_EQ(ReadDataManifest(data)->version, "1.0.1");
        EXPECT_EQ(Lines(ManifestProblems(data)), "");
    }

    // Start 3 runs 1.0.0 again and says why; the server's 1.0.1 is held back.
    const ProcessResult third = RunHost(package, data, temp.path() / "start3.txt");
    ASSERT_EQ(third.exitCode, 0) << third.Describe();
    EXPECT_TRUE(third.Has("content version 1.0.1 failed to reach GameMain.Start 2 times; starting the previous "
                          "version 1.0.0 (its files were kept aside)"))
        << third.Describe();
    EXPECT_TRUE(third.Has("content version 1.0.1 is held back (it failed to start); staying on 1.0.0"))
        << third.Describe();
    EXPECT_TRUE(third.Has("e2e: GameMain.Start(all)")) << third.Describe();
    EXPECT_EQ(Lines(ContentProblems(data, *first, AnyContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(data)), "");
    EXPECT_FALSE(fs::exists(data / ".previous"));

    // Later starts stay on 1.0.0 without fetching 1.0.1 again ...
    const ProcessResult fourth = RunHost(package, data, temp.path() / "start4.txt");
    ASSERT_EQ(fourth.exitCode, 0) << fourth.Describe();
    EXPECT_FALSE(fourth.Has("failed to reach GameMain.Start")) << fourth.Describe();
    EXPECT_FALSE(fourth.Has("need update size =")) << fourth.Describe();
    EXPECT_TRUE(fourth.Has("is held back")) << fourth.Describe();
    EXPECT_TRUE(fourth.Has("e2e: GameMain.Start(all)")) << fourth.Describe();

    // ... until a newer version is published, which is taken as usual.
    src.Put("data/a.txt", "three");
    src.SetStartScript(QuittingStartScript());
    src.Publish("1.0.2", www);
    const ProcessResult fixed = RunHost(package, data, temp.path() / "start5.txt");
    ASSERT_EQ(fixed.exitCode, 0) << fixed.Describe();
    EXPECT_TRUE(fixed.Has("e2e: GameMain.Start(all)")) << fixed.Describe();
    const std::optional<Manifest> latest = ReadManifest(VersionFolder(www, "1.0.2") / "versions.csv");
    ASSERT_TRUE(latest);
    EXPECT_EQ(Lines(ContentProblems(data, *latest, AnyContent)), "");
    EXPECT_EQ(ReadDataManifest(data)->version, "1.0.2");
}

}  // namespace
