#pragma once
// Test support: orvane-demo-server as a child process, its standard output on a pipe (the
// first line names its ports). Killed at scope end unless stopped.
//
//     DemoServerProcess server(ORVANE_DEMO_SERVER_BIN, {"--port", "0", "--seed", "7"});
//     const std::string line = server.Line();   // "listening tcp PORT ws PORT\n"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Wait.h"

extern char** environ;

namespace TestSupport {

class DemoServerProcess {
public:
    DemoServerProcess(const std::string& program, std::vector<std::string> args) {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            throw std::runtime_error("spawn " + program);
        }
        out_ = ::fdopen(fds[0], "r");
    }
    ~DemoServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    /// The next line of its output (blocking; empty at its end).
    std::string Line() {
        char buffer[256];
        return std::fgets(buffer, sizeof buffer, out_) ? std::string(buffer) : std::string();
    }
    /// Sends `signal` and waits for the exit; the exit status, or -1 when it did not exit.
    int Stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        const bool ended = WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

}  // namespace TestSupport
