#pragma once
// The demo's processes for its end-to-end tests: the real orvane-demo-server on free ports
// and the scripts of the demo (demo/lua/Start) with stand-in games beside them.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/DemoServerProcess.h"

namespace DemoTest {

namespace fs = std::filesystem;

/// orvane-demo-server as a child process; its ports from its first line of output.
class DemoServer {
public:
    /// Starts it on the ports (0: a free one); throws when it does not print its ports.
    explicit DemoServer(int tcpPort = 0, int wsPort = 0);

    int tcpPort() const { return tcp_; }
    int wsPort() const { return ws_; }
    /// SIGTERM and wait (bounded); true when it exited 0.
    bool Stop();

private:
    TestSupport::DemoServerProcess process_;
    int tcp_ = 0;
    int ws_ = 0;
};

/// Sets ORVANE_DEMO_SERVER_TCP / _WS for the host processes the test starts (the values
/// `scripts/orvane.sh run` gives them); unsets both when it goes.
class ServerEnvironment {
public:
    explicit ServerEnvironment(const DemoServer& server);
    ~ServerEnvironment();
};

/// One stand-in game: its module name and the request one round sends.
struct StandIn {
    std::string module;  // "Game_Slot"
    std::string kind;    // "Spin"
    std::string fields;  // a Lua table: "{bet = 10}"
};

/// The four games' stand-ins (each bets 10).
std::vector<StandIn> StandIns();

/// A --simulate folder: a copy of demo/lua/Start and the stand-ins, written from
/// tests/demo/standin/Main.lua.
void WriteScripts(const fs::path& folder, const std::vector<StandIn>& games);

/// Starts orvane with `args`, its output going to `output`; kill() ends it.
class HostProcess {
public:
    HostProcess(const std::vector<std::string>& args, const fs::path& output);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    /// How many times `text` occurs in the output so far.
    int Count(const std::string& text) const;
    std::string Output() const;

private:
    pid_t pid_ = -1;
    fs::path output_;
};

}  // namespace DemoTest
