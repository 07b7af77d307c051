#pragma once
// What the boot and update benchmarks need to run the host and its peers as processes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BenchProcess {

using Clock = std::chrono::steady_clock;

// A child process with its stdout and stderr on one pipe.
struct ProcessRun {
    int status = -1;
    std::string output;
    std::optional<double> markerSeconds;  // when `marker` first reached the pipe
    double seconds = 0;
    double cpuSeconds = 0;  // user + system time of the child
    long maxRssKb = 0;      // the child's peak resident set (VmHWM)
    bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

/// Called with the child's pid and its output so far each time more of it arrives.
using OutputWatch = std::function<void(pid_t pid, const std::string& output)>;

/// Runs `command` (argv[0] a path) to its end; `marker`, when given, is timed as it first
/// reaches the pipe. None when the process cannot be started.
inline std::optional<ProcessRun> RunProcess(const std::vector<std::string>& command, std::string_view marker = {},
                                            const OutputWatch& watch = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    ProcessRun run;
    const auto begin = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    char buffer[8192];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (!marker.empty() && !run.markerSeconds && run.output.find(marker) != std::string::npos)
            run.markerSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (watch) watch(pid, run.output);
    }
    ::close(fds[0]);
    rusage usage{};
    if (::wait4(pid, &run.status, 0, &usage) != pid) return std::nullopt;
    run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

inline bool ExitedWith(const ProcessRun& run, int code) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == code; }

// "orvane: ran N frames headless" -> N; -1 when the line is missing.
inline long FramesRun(const std::string& output) {
    const std::string prefix = "orvane: ran ";
    const auto at = output.rfind(prefix);
    if (at == std::string::npos) return -1;
    return std::strtol(output.c_str() + at + prefix.size(), nullptr, 10);
}

}  // namespace BenchProcess
