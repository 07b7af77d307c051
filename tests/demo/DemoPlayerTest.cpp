// The demo end to end: the real orvane-demo-server, the host headless with --fast and the
// demo's scripted player (-- --play N) over TCP and WebSocket. The demo's own scripts run
// from their files (--simulate) beside stand-in games that bet as a game does; the packed
// demo's own games are played as well once the package holds them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DemoProcesses.h"
#include "e2e/E2eSupport.h"
#include "support/Wait.h"

namespace DemoTest {
namespace {

using E2e::ProcessResult;

// "orvane: ran N frames" -> N (-1 without the line).
long FramesRun(const std::string& output) {
    const std::string prefix = "orvane: ran ";
    const auto at = output.rfind(prefix);
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + prefix.size(), nullptr, 10);
}

class DemoPlayerTest : public ::testing::Test {
protected:
    fs::path Scripts(const std::vector<StandIn>& games) {
        const fs::path folder = temp_.path() / ("lua" + std::to_string(runs_));
        WriteScripts(folder, games);
        return folder;
    }
    std::vector<std::string> HostArgs(const fs::path& scripts) {
        std::vector<std::string> args{"--package", ORVANE_DEMO_PACKAGE, "--data", (temp_.path() / "data").string()};
        if (!scripts.empty()) args.insert(args.end(), {"--simulate", scripts.string()});
        return args;
    }
    ProcessResult Play(const fs::path& scripts, std::vector<std::string> demoArgs) {
        std::vector<std::string> argv{ORVANE_BIN};
        for (const std::string& a : HostArgs(scripts)) argv.push_back(a);
        argv.insert(argv.end(), {"--headless", "--fast", "--"});
        argv.insert(argv.end(), demoArgs.begin(), demoArgs.end());
        E2e::RunOptions options;
        options.limit = std::chrono::seconds(120);
        return E2e::RunProcess(argv, temp_.path() / ("run" + std::to_string(runs_++) + ".txt"), options);
    }
    fs::path Output(const std::string& name) const { return temp_.path() / name; }

    E2e::TempDir temp_{"orvane-demo"};
    int runs_ = 0;
};

TEST_F(DemoPlayerTest, PlaysRoundsOfEveryGameOverEitherTransportAndQuits) {
    DemoServer server;
    ServerEnvironment environment(server);
    const fs::path scripts = Scripts(StandIns());
    for (const char* transport : {"tcp", "ws"}) {
        SCOPED_TRACE(transport);
        const ProcessResult r = Play(scripts, {"--play", "3", "--transport", transport, "--player", transport});
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_TRUE(r.Has("demo: scripted player: 3 rounds of every game passed")) << r.Describe();
        for (const char* game : {"slot", "plinko", "keno", "wheel"})
            EXPECT_TRUE(r.Has(std::string("demo: player: ") + game + " round 3/3 passed")) << game << "\n" << r.Describe();
        EXPECT_FALSE(r.Has("script error")) << r.Describe();
    }
}

// Whatever stops a round ends the run with a non-zero status naming it.
TEST_F(DemoPlayerTest, ARoundThatFailsEndsTheRunWithAnError) {
    DemoServer server;
    ServerEnvironment environment(server);
    std::vector<StandIn> withoutWheel = StandIns();
    withoutWheel.pop_back();
    std::vector<StandIn> greedyKeno = StandIns();
    greedyKeno[2].fields = "{bet = 20000, picks = {1, 2}}";
    const struct {
        const char* what;
        std::vector<StandIn> games;
        std::vector<std::string> args;
        int exitCode;
        std::string line;
    } cases[] = {
        {"a game module missing", withoutWheel, {"--play", "1"}, 1,
         "scripted player failed: wheel: the game module Game_Wheel.Lua.Main did not load"},
        {"a refused bet", greedyKeno, {"--play", "1", "--transport", "ws"}, 1,
         "scripted player failed: keno round 1/1: bet 20000 above the balance"},
        {"a wrong switch", StandIns(), {"--play", "0"}, 2, "--play needs a whole number of rounds above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = Play(Scripts(c.games), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.Describe();
        EXPECT_TRUE(r.Has(c.line)) << r.Describe();
    }
}

// Offline: the scripted player has nothing to play against; the lobby alone runs until
// --quit-after ends it.
TEST_F(DemoPlayerTest, WithoutAServerThePlayerFailsAndTheLobbyRunsUntilQuitAfter) {
    const fs::path scripts = Scripts(StandIns());
    const ProcessResult r = Play(scripts, {"--play", "1"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_TRUE(r.Has("no game server to play against")) << r.Describe();

    const ProcessResult lobby = Play(scripts, {"--quit-after", "2"});
    EXPECT_EQ(lobby.exitCode, 0) << lobby.Describe();
    EXPECT_TRUE(lobby.Has("demo: quitting after 2 s")) << lobby.Describe();
    EXPECT_GE(FramesRun(lobby.output), 120) << lobby.Describe();
}

// The session logs in again when the server comes back on its port, and the lobby shows the
// restarted server's balance; over both transports.
TEST_F(DemoPlayerTest, ReconnectsWhenTheServerRestarts) {
    for (const char* transport : {"tcp", "ws"}) {
        SCOPED_TRACE(transport);
        auto server = std::make_unique<DemoServer>();
        const int tcpPort = server->tcpPort();
        const int wsPort = server->wsPort();
        ServerEnvironment environment(*server);
        std::vector<std::string> args = HostArgs(Scripts(StandIns()));
        args.insert(args.end(), {"--headless", "--seconds", "600", "--", "--transport", transport});
        HostProcess host(args, Output(std::string("reconnect-") + transport + ".txt"));
        const std::string ready = "demo: server connection ready";
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return host.Count(ready) == 1; }, std::chrono::seconds(60)))
            << host.Output();
        ASSERT_TRUE(server->Stop());
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return host.Count("the game server connection ended") == 1; },
                                           std::chrono::seconds(60)))
            << host.Output();
        server = std::make_unique<DemoServer>(tcpPort, wsPort);
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return host.Count(ready) == 2; }, std::chrono::seconds(60)))
            << host.Output();
    }
}

// Once the package holds the demo's own games, the scripted player plays them as packed.
TEST_F(DemoPlayerTest, ThePackedDemoPlaysItsOwnGames) {
    const fs::path games = fs::path(__FILE__).parent_path().parent_path().parent_path() / "demo" / "lua";
    for (const char* module : {"Game_Slot", "Game_Plinko", "Game_Keno", "Game_Wheel"})
        if (!fs::exists(games / module / "Lua" / "Main.lua")) GTEST_SKIP() << module << " is not in demo/lua yet";
    DemoServer server;
    ServerEnvironment environment(server);
    for (const char* transport : {"tcp", "ws"}) {
        SCOPED_TRACE(transport);
        const ProcessResult r = Play({}, {"--play", "2", "--transport", transport, "--player", transport});
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_TRUE(r.Has("demo: scripted player: 2 rounds of every game passed")) << r.Describe();
    }
}

}  // namespace
}  // namespace DemoTest
