// The desktop's URL opener, started as a child process without a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "services/DesktopClients.h"

extern char** environ;

namespace Orvane {

bool SpawnOpener(const std::string& url, std::string& error) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        error = "cannot start xdg-open: " + std::string(std::strerror(failed));
        return false;
    }
    // The opener returns quickly; reap it so that no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace Orvane
