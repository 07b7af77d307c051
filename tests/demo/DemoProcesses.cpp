/*
 * Runs the demo server and the host as child processes for the tests and prepares the script
 * folder a host simulates. The server's ports come from its first output line and reach a host
 * through environment variables, so a ServerEnvironment must exist before the host starts. Host
 * output goes to a file that tests can poll while the process runs.
 */
#include "DemoProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>

#include "e2e/E2eSupport.h"

namespace DemoTest {

namespace {

// Takes `args` by value because argv needs writable strings. posix_spawn does not search PATH, so
// args[0] must be a path; passing environ hands the child whatever setenv has changed so far.
pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

void Kill(pid_t& pid) {
    // Without this guard, kill() with 0 or -1 would signal a whole group of processes.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

}  // namespace

DemoServer::DemoServer(int tcpPort, int wsPort)
    : process_(ORVANE_DEMO_SERVER_BIN, {"--port", std::to_string(tcpPort), "--ws-port", std::to_string(wsPort)}) {
    std::smatch m;
    const std::string first = process_.Line();
    // The pattern must match the entire line, newline included: "listening tcp 4001 ws 4002\n"
    // gives 4001 and 4002.
    if (!std::regex_match(first, m, std::regex("listening tcp (\\d+) ws (\\d+)\n")))
        throw std::runtime_error("orvane-demo-server did not start: '" + first + "'");
    tcp_ = std::stoi(m[1]);
    ws_ = std::stoi(m[2]);
}

bool DemoServer::Stop() { return process_.Stop(SIGTERM) == 0; }

ServerEnvironment::ServerEnvironment(const DemoServer& server) {
    ::setenv("ORVANE_DEMO_SERVER_TCP", ("127.0.0.1:" + std::to_string(server.tcpPort())).c_str(), 1);
    ::setenv("ORVANE_DEMO_SERVER_WS", ("ws://127.0.0.1:" + std::to_string(server.wsPort()) + "/").c_str(), 1);
}

ServerEnvironment::~ServerEnvironment() {
    ::unsetenv("ORVANE_DEMO_SERVER_TCP");
    ::unsetenv("ORVANE_DEMO_SERVER_WS");
}

std::vector<StandIn> StandIns() {
    // Order matters: tests change Keno as index 2 and drop Wheel as the last entry.
    return {{"Game_Slot", "Spin", "{bet = 10}"},
            {"Game_Plinko", "Plinko", "{bet = 10, lines = 12}"},
            {"Game_Keno", "Keno", "{bet = 10, picks = {3, 17, 42, 66, 80}}"},
            {"Game_Wheel", "Wheel", "{bet = 10}"}};
}

void WriteScripts(const fs::path& folder, const std::vector<StandIn>& games) {
    fs::create_directories(folder);
    // Overwriting allows a folder that already holds Start.
    fs::copy(kSourceRoot / "demo" / "lua" / "Start", folder / "Start",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string source = E2e::ReadFile(kSourceRoot / "tests" / "demo" / "standin" / "Main.lua");
    for (const StandIn& game : games) {
        std::string text = source;
        // 6 and 8 are the placeholders' lengths; a template lacking one makes replace() throw
        // std::out_of_range.
        text.replace(text.find("@KIND@"), 6, game.kind);
        text.replace(text.find("@FIELDS@"), 8, game.fields);
        E2e::WriteFile(folder / game.module / "Lua" / "Main.lua", text);
    }
}

HostProcess::HostProcess(const std::vector<std::string>& args, const fs::path& output) : output_(output) {
    std::vector<std::string> argv{ORVANE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Sharing one descriptor keeps both streams in a single file without overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_ = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
}

HostProcess::~HostProcess() { Kill(pid_); }

std::string HostProcess::Output() const { return fs::exists(output_) ? E2e::ReadFile(output_) : std::string(); }

int HostProcess::Count(const std::string& text) const {
    const std::string out = Output();
    int n = 0;
    // Resumes after each match, so occurrences never overlap: "aa" counts twice in "aaaa".
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
    return n;
}

}  // namespace DemoTest
