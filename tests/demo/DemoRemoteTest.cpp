// The demo in remote mode: its content on a real HTTP content server (nginx), a package that
// ships the lobby but not the games' scripts, and a newer version that adds them. The
// scripted player enters every game: each game's package is checked, downloaded with its
// progress shown, loaded and played against the real demo server.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <regex>
#include <string>

#include "DemoProcesses.h"
#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"

namespace DemoTest {
namespace {

const fs::path kDemo = fs::path(__FILE__).parent_path().parent_path().parent_path() / "demo";

// demo/pack.json for remote mode against `url`, with the given "scripts" member.
std::string RemoteDescription(const std::string& url, const std::string& scripts) {
    std::string text = E2e::ReadFile(kDemo / "pack.json");
    text = std::regex_replace(text, std::regex(R"("gameParam"\s*:\s*"[^"]*")"), "\"gameParam\": \"all\"");
    text = std::regex_replace(text, std::regex(R"("updateUrl"\s*:\s*"[^"]*")"), "\"updateUrl\": \"" + url + "\"");
    return std::regex_replace(text, std::regex(R"("scripts"\s*:\s*\{[^}]*\})"), "\"scripts\": " + scripts);
}

TEST(DemoRemoteTest, EachGameIsDownloadedOnFirstEntryAndPlayed) {
    E2e::TempDir temp("orvane-demo-remote");
    const fs::path source = temp.path() / "src";
    const fs::path www = temp.path() / "www";
    fs::create_directories(www);
    fs::copy(kDemo, source, fs::copy_options::recursive);
    std::string modules = "{\"Start\": \"lua/Start\"";
    std::vector<StandIn> games = StandIns();
    for (const StandIn& game : games) modules += ", \"" + game.module + "\": \"lua/" + game.module + "\"";
    modules += "}";
    WriteScripts(source / "lua", games);  // Start again (the same files) and the stand-ins

    E2e::ContentServer content(www.string());
    const fs::path shipped = temp.path() / "shipped.json";
    const fs::path latest = temp.path() / "latest.json";
    E2e::WriteFile(shipped, RemoteDescription(content.url(), "{\"Start\": \"lua/Start\"}"));
    E2e::WriteFile(latest, RemoteDescription(content.url(), modules));
    const fs::path package = temp.path() / "package";
    E2e::RunPack({"package", source.string(), "--description", shipped.string(), "--version", "1.0.0", "--out",
                  package.string()});
    E2e::RunPack({"publish", source.string(), "--description", shipped.string(), "--version", "1.0.0", "--server",
                  www.string()});
    E2e::RunPack({"publish", source.string(), "--description", latest.string(), "--version", "1.0.1", "--server",
                  www.string()});

    DemoServer server;
    ServerEnvironment environment(server);
    E2e::RunOptions options;
    options.limit = std::chrono::seconds(120);
    const E2e::ProcessResult r = E2e::RunProcess({ORVANE_BIN, "--package", package.string(), "--data",
                                                  (temp.path() / "data").string(), "--headless", "--fast", "--", "--play",
                                                  "1"},
                                                 temp.path() / "run.txt", options);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_TRUE(r.Has("demo: scripted player: 1 rounds of every game passed")) << r.Describe();
    for (const char* name : {"slot", "plinko", "keno", "wheel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(r.Count(std::string("demo: downloading game_") + name + " ("), 1) << r.Describe();
        EXPECT_TRUE(r.Has(std::string("demo: player: ") + name + " round 1/1 passed")) << r.Describe();
    }
    // Each game's script module came from the content server, once.
    for (const StandIn& game : games) {
        std::string bundle = "luabytes/" + game.module;
        for (char& c : bundle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(content.RequestCount(E2e::FileAddress("1.0.1", bundle)), 1) << bundle;
    }
}

}  // namespace
}  // namespace DemoTest
