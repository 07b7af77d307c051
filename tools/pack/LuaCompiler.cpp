/*
 * Checks Lua scripts inside this process and turns them into precompiled chunks by running an
 * external compiler as a child process. The check loads the text into a throwaway Lua state and
 * never calls the result. Constructing a compiler resolves the program once; each Compile then
 * stages the script below the scratch folder, forks, execs, waits, and reads back either the
 * output or the messages. Compile clears and refills the same work folder, so calls that share a
 * scratch folder must run one after another.
 */
#include "tools/pack/LuaCompiler.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <lua.hpp>

#include <memory>

#include "foundation/FileIo.h"
#include "tools/pack/PackError.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

// A folder that can be searched also passes X_OK, so the regular-file test is needed too. With the
// error code overload a missing path gives false instead of throwing.
bool IsExecutableFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

void CheckLuaSyntax(const std::vector<std::uint8_t>& sourceText, const std::string& scriptPath,
                    const std::string& sourceFile) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    if (!L) throw PackError::In(sourceFile, "cannot check the script: out of memory");
    // The leading "@" tells Lua that the chunk name is a file name, so messages begin with the
    // script path and line instead of a [string "..."] excerpt.
    const std::string chunkName = "@" + scriptPath;
    // Loading leaves either the unrun function or the error message on top of the stack. Mode "bt"
    // accepts a binary chunk as well as source text.
    if (luaL_loadbufferx(L.get(), reinterpret_cast<const char*>(sourceText.data()), sourceText.size(),
                         chunkName.c_str(), "bt") != LUA_OK) {
        const char* message = lua_tostring(L.get(), -1);
        throw PackError::In(sourceFile, std::string("the script does not load: ") + (message ? message : "?"));
    }
}

fs::path FindProgram(const std::string& program) {
    if (program.empty()) return {};
    // A name with a slash is taken as a path and is not searched for on PATH.
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? fs::path(program) : fs::path();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // Takes one PATH entry per turn: "/usr/bin::/bin" gives "/usr/bin", then an empty entry, which
    // means the current folder, then "/bin". The last entry has no colon, so it is tried before
    // the loop ends.
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

LuaCompiler::LuaCompiler(std::string program, fs::path scratch, const std::string& reason)
    : scratch_(std::move(scratch)) {
    const fs::path found = FindProgram(program);
    if (found.empty())
        throw PackError(reason + ", but the Lua compiler \"" + program +
                        "\" was not found; install the Debian package lua5.4, name another compiler "
                        "with --luac-program, or turn precompiling off");
    // The child changes folder before it execs, so a relative path found here would no longer lead
    // to the program.
    program_ = fs::absolute(found).string();
}

std::vector<std::uint8_t> LuaCompiler::Compile(const std::vector<std::uint8_t>& sourceText, const std::string& scriptPath,
                                               const std::string& sourceFile) const {
    // A fresh folder per script: the script under its script path, the output and the
    // compiler's messages beside it.
    const fs::path work = scratch_ / "luac";
    std::error_code ec;
    // Clears what an earlier run left, so an old out.luac is not taken for this run's output.
    fs::remove_all(work, ec);
    const fs::path input = work / "src" / fs::path(scriptPath);
    const fs::path output = work / "out.luac";
    const fs::path messages = work / "messages.txt";
    try {
        FileIo::EnsureParentDirectory(input);
        FileIo::WriteAll(input, std::span<const std::uint8_t>(sourceText));
    } catch (const std::exception& e) {
        throw PackError::In(sourceFile, std::string("cannot stage the script for luac: ") + e.what());
    }

    const std::string srcDir = (work / "src").string();
    const std::string outArg = output.string();
    const std::string msgFile = messages.string();
    // The script path stays relative because the child runs inside srcDir; the compiler records
    // the name just as it is given.
    std::vector<std::string> args = {program_, "-o", outArg, scriptPath};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. All of this is
    // built before the fork because the child must not allocate memory.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw PackError::In(sourceFile, std::string("cannot start luac: ") + std::strerror(errno));
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        const int fd = ::open(msgFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDERR_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
        // Exit codes 126 (folder not entered) and 127 (exec failed) reach the parent through
        // waitpid. With no message text the error then reads "exit status 127".
        if (::chdir(srcDir.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only other errors end it.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw PackError::In(sourceFile, std::string("lost luac: ") + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string text;
        try {
            text = Trim(FileIo::ReadAllText(messages));
        } catch (const std::exception&) {
        }
        // A child ended by a signal has no exit code and is reported as -1.
        if (text.empty()) text = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        throw PackError::In(sourceFile, "luac failed: " + text);
    }
    try {
        std::vector<std::uint8_t> chunk = FileIo::ReadAllBytes(output);
        // The chunk is already in memory here. After a failure the folder stays until the next
        // Compile clears it.
        fs::remove_all(work, ec);
        return chunk;
    } catch (const std::exception& e) {
        throw PackError::In(sourceFile, std::string("luac wrote no output: ") + e.what());
    }
}

}  // namespace Orvane::Pack
