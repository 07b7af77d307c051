// The boot as a user's device runs it: a real host process starts from a package that
// orvane-pack made, updates from a real HTTP server on 127.0.0.1 and hands over to the
// scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"

namespace {

using namespace E2e;

/// Expects `steps` in `r`'s output in this order.
void ExpectInOrder(const ProcessResult& r, const std::vector<std::string>& steps) {
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t next = r.Find(step, at);
        ASSERT_NE(next, std::string::npos) << "\"" << step << "\" missing or out of order; " << r.Describe();
        at = next + step.size();
    }
}

/// Every file below `data` but the host's log and preferences, with its MD5.
std::map<std::string, std::string> Snapshot(const fs::path& data) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(data)) {
        if (!item.is_regular_file()) continue;
        const std::string rel = fs::relative(item.path(), data).generic_string();
        if (rel != "orvane.log" && rel != "prefs.json") files[rel] = *FileMd5(item.path());
    }
    return files;
}

class BootEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { server = std::make_unique<ContentServer>(world.www().string()); }
    void Build(const std::string& startScript = QuittingStartScript()) { world.Build(server->url(), startScript); }
    ProcessResult Boot(const std::string& name) { return RunHost(world.package(), world.data(), world.Log(name)); }

    TwoVersions world;
    std::unique_ptr<ContentServer> server;
};

TEST_F(BootEndToEnd, FirstStartCopiesUpdatesChecksAgainAndStartsTheScripts) {
    Build();
    const ProcessResult r = Boot("first.txt");
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    ExpectInOrder(r, {"versions.csv不存在，需要拷贝", "写入copy verison1.0.0", "need update size =", "no need update",
                      "StarGame", "e2e: GameMain.Start(all)"});
    EXPECT_EQ(r.Count("need update size ="), 1) << r.Describe();
    EXPECT_EQ(r.Count("e2e: GameMain.Start("), 1);
    EXPECT_FALSE(r.Has("[Error]")) << r.Describe();

    const Manifest latest = world.Published(TwoVersions::kLatest);
    const std::optional<Manifest> local = ReadDataManifest(world.data());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->version, TwoVersions::kLatest);
    EXPECT_EQ(Lines(ContentProblems(world.data(), latest, MainContent)), "");
    // Sub-game content stays as shipped until the scripts ask for it.
    EXPECT_EQ(Lines(ContentProblems(world.data(), world.Shipped(), SubGameContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(world.data())), "");

    // Exactly the changed and added main files were fetched, once each, from the folder
    // the manifest names; the version list was asked for by both checks.
    const std::vector<ManifestEntry> changed = ChangedEntries(world.Shipped(), latest, MainContent);
    std::vector<std::string> changedPaths;
    for (const ManifestEntry& e : changed) changedPaths.push_back(e.path);
    for (const std::string& path : TwoVersions::kChanged)
        EXPECT_NE(std::find(changedPaths.begin(), changedPaths.end(), path), changedPaths.end()) << path;
    EXPECT_NE(std::find(changedPaths.begin(), changedPaths.end(), TwoVersions::kAdded), changedPaths.end());
    EXPECT_EQ(ContentFileRequests(server->RequestCounts()), FetchedOnce(changed)) << server->accessLog();
    EXPECT_EQ(server->RequestCount(VersionListAddress()), 2);
    EXPECT_EQ(server->RequestCount(FileAddress(TwoVersions::kLatest, "versions.csv")), 2);
}

TEST_F(BootEndToEnd, StartWithNothingToUpdateGoesStraightToTheScripts) {
    Build();
    ASSERT_EQ(Boot("first.txt").exitCode, 0);
    const std::map<std::string, std::string> before = Snapshot(world.data());
    server->ClearAccessLog();

    const ProcessResult r = Boot("second.txt");
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    ExpectInOrder(r, {"no need update", "StarGame", "e2e: GameMain.Start(all)"});
    EXPECT_FALSE(r.Has("需要拷贝")) << r.Describe();
    EXPECT_FALSE(r.Has("写入copy verison"));
    EXPECT_FALSE(r.Has("need update size ="));
    EXPECT_EQ(r.Count("no need update"), 1);
    EXPECT_EQ(ContentFileRequests(server->RequestCounts()), (std::map<std::string, int>{})) << server->accessLog();
    EXPECT_EQ(server->RequestCount(VersionListAddress()), 1);
    EXPECT_EQ(Snapshot(world.data()), before);
}

// The script restarts the boot once (it counts its starts in the preferences store, which
// outlives the script environment); the restart runs the copy decision and the check again
// before the scripts start a second time.
TEST_F(BootEndToEnd, RestarFromTheScriptsChecksAgainAndStartsThemAgain) {
    Build(R"lua(
GameMain = {}
function GameMain.Start(param)
    local prefs = Host.Engine.PlayerPrefs
    local n = prefs.GetInt("e2e.starts", 0) + 1
    prefs.SetInt("e2e.starts", n)
    Host.Engine.Debug.Log("e2e: start " .. n)
    if n == 1 then
        Host.LuaTimer.AddDelay(100, function() Host.Orvane.UpdateManager.Instance:Restar() end)
    else
        Host.Orvane.UpdateManager.Instance:QuitApp()
    end
end
function GameMain.OnApplicationQuit() end
function GameMain.OnApplicationFocus(focused) end
)lua");

    const ProcessResult r = Boot("restart.txt");
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    ExpectInOrder(r, {"need update size =", "no need update", "StarGame", "e2e: start 1", "update manager Restar",
                      "no need update", "StarGame", "e2e: start 2"});
    EXPECT_EQ(r.Count("e2e: start "), 2) << r.Describe();
    EXPECT_EQ(r.Count("需要拷贝"), 1);  // the restart found the copy current
    EXPECT_EQ(server->RequestCount(VersionListAddress()), 3);
    EXPECT_FALSE(r.Has("script error in")) << r.Describe();
    EXPECT_EQ(Lines(ContentProblems(world.data(), world.Published(TwoVersions::kLatest), MainContent)), "");
}

// The scripts check one sub-game and download it; its file fails every attempt of the
// first pass (11), and the retry pass brings it.
class SubGameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<FaultyServer>(world.www());
        world.Build(server->url(), R"lua(
GameMain = {}
local manager = Host.Orvane.UpdateManager.Instance
local function log(text) Host.Engine.Debug.Log("e2e: " .. text) end
local downloading = false
local last = "none"
function GameMain.Start(param)
    manager:StartCheckOneGameUpdate("game_x", function(game, size)
        log("check " .. game .. " " .. tostring(size))
        if size > 0 and not downloading then
            downloading = true
            manager:StartDownLoadGame(game, function(g, current, total)
                last = tostring(current) .. "/" .. tostring(total)
            end, function(g, ok)
                log("result " .. g .. " " .. tostring(ok) .. " progress " .. last)
            end)
        elseif size == 0 then
            manager:QuitApp()
        end
    end)
end
function GameMain.OnApplicationQuit() end
function GameMain.OnApplicationFocus(focused) end
)lua");
    }

    TwoVersions world;
    std::unique_ptr<FaultyServer> server;
};

TEST_F(SubGameEndToEnd, CheckAndDownloadWithOneRetryPass) {
    const Manifest latest = world.Published(TwoVersions::kLatest);
    const std::vector<ManifestEntry> game = ChangedEntries(world.Shipped(), latest, SubGameContent);
    ASSERT_EQ(game.size(), 1u);
    const std::string address = FileAddress(game[0].version, game[0].path);
    server->FailFirst(address, 11);

    const ProcessResult r = RunHost(world.package(), world.data(), world.Log("subgame.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    const std::string size = std::to_string(game[0].size);
    ExpectInOrder(r, {"e2e: check game_x " + size, "e2e: result game_x true progress " + size + "/" + size,
                      "e2e: check game_x 0"});
    EXPECT_EQ(r.Count("e2e: result "), 1) << r.Describe();
    EXPECT_EQ(server->Hits(address), 12);  // 11 failed attempts of the first pass, 1 in the retry pass
    EXPECT_EQ(Lines(ContentProblems(world.data(), latest, AnyContent)), "");
    EXPECT_EQ(Lines(ManifestProblems(world.data())), "");
    const std::optional<Manifest> local = ReadDataManifest(world.data());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->version, TwoVersions::kLatest);
}

}  // namespace
