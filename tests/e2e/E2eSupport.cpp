/*
 * Builds test content, runs the packer and the host as child processes, serves published files
 * over HTTP and checks what a run leaves on disk. A content source keeps its bundles, modules and
 * config in memory and writes them to pack.json just before the packer reads them, so changes take
 * effect at the next package or publish. Results are judged by MD5: manifests are parsed into
 * entries, and files or other manifests are compared against those. The server counts the requests
 * for each path under a mutex and picks its faults from that count.
 */
#include "e2e/E2eSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "support/Wait.h"

// POSIX leaves this declaration to the program. RunProcess passes it on so that the child inherits
// the test's environment.
extern char** environ;

namespace E2e {
namespace {

// The demo content source: its loading screen is what every test package shows.
fs::path DemoFolder() { return fs::weakly_canonical(fs::path(__FILE__).parent_path() / ".." / ".." / "demo"); }

// Escapes only the quote and the backslash, so the text must hold no control characters if the
// result is to be valid JSON. For example a\b becomes "a\\b", with its quotes.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string PatternList(const std::vector<std::string>& patterns) {
    std::string out = "[";
    for (std::size_t i = 0; i < patterns.size(); ++i) out += (i ? ", " : "") + Quote(patterns[i]);
    return out + "]";
}

// Waits until the process behind `pidfd` ends or `timeout` passes; true when it ended.
bool WaitForExit(int pidfd, std::chrono::microseconds timeout) {
    // A pidfd turns readable when its process ends and stays so while the process is unreaped, so
    // waiting again after the end returns true at once.
    pollfd fd{pidfd, POLLIN, 0};
    // The deadline is fixed once. A wait restarted after a signal then gets only the time that is
    // left, not the full timeout again.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // ppoll takes seconds and nanoseconds, which keeps microsecond kill delays exact where
        // poll would round to milliseconds. With 1,500,000 us left, this gives 1 s and 500,000,000
        // ns.
        timespec ts{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
        const int rc = ppoll(&fd, 1, &ts, nullptr);
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. An empty line thus still gives
    // one empty field, and "a,b," gives three, which makes index 0 valid for every input.
    fields.push_back(field);
    return fields;
}

}  // namespace

// ---- files ----------------------------------------------------------------------------------

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes as they are, which the MD5 checks depend on. A file that cannot
    // be opened reads as an empty string; callers that must tell the two apart test for existence
    // first, as FileMd5 does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, std::string_view content) {
    // A bare file name has no parent, and creating a directory from an empty path would fail.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Gives lowercase hex, 32 characters for MD5. Manifest values are compared with it as plain
// strings, so they must be lowercase too.
std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("EVP_Digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, then the low half: the byte 0xAF becomes "af". A value below 16 keeps
        // its leading zero, so the length stays fixed.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

std::optional<std::string> FileMd5(const fs::path& path) {
    std::error_code ec;
    // No value means there is no regular file here, which differs from an empty file: that one has
    // an MD5 of its own.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return Md5Hex(ReadFile(path));
}

std::string RandomText(std::size_t size, std::mt19937& rng) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n";
    // The bounds are inclusive and sizeof also counts the closing NUL. The alphabet has 64
    // characters, sizeof gives 65, and the highest index is 63.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string out(size, ' ');
    for (char& c : out) c = kAlphabet[pick(rng)];
    return out;
}

// ---- processes ------------------------------------------------------------------------------

int ProcessResult::Count(std::string_view text) const {
    int n = 0;
    // Continues behind each match, so matches do not overlap: "aa" is counted twice in "aaaa". The
    // text must not be empty, or the search would never advance.
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
    return n;
}

std::string ProcessResult::Describe() const {
    std::ostringstream out;
    if (timedOut) out << "timed out; ";
    if (signal) out << "killed by signal " << signal;
    else out << "exit status " << exitCode;
    constexpr std::size_t kTail = 6000;
    // Keeps the end of a long output, where the reason for a failure tends to be. Of 10,000
    // characters, those from 4,000 on are shown.
    out << "; output" << (output.size() > kTail ? " (end)" : "") << ":\n"
        << (output.size() > kTail ? output.substr(output.size() - kTail) : output);
    return out.str();
}

// Runs argv[0], looked up in PATH, to its end and collects its output through a file. argv must
// hold at least the program name. A program that cannot be started throws; one that fails, crashes
// or is killed is reported in the result.
ProcessResult RunProcess(const std::vector<std::string>& argv, const fs::path& outputFile, const RunOptions& options) {
    if (outputFile.has_parent_path()) fs::create_directories(outputFile.parent_path());
    const std::string out = outputFile.string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must come after the open of descriptor 1. Both streams then share one file offset, so errors
    // and normal output land in the file in the order written, without overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    // The spawn call wants non-const pointers. They point into the strings of argv, which outlive
    // the call, and the list must end with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    ProcessResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno, so the message is made from
    // rc.
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));

    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        // Killing by pid is sound up to waitpid below: an ended child that is not yet reaped keeps
        // its pid, so the number cannot belong to another process. A delay of zero kills at once.
        if (options.killAfter && !WaitForExit(pidfd, *options.killAfter)) kill(pid, SIGKILL);
        // This limit starts only after the kill delay, so a run can last up to the sum of both.
        // After a kill it merely waits for the process to go.
        if (!WaitForExit(pidfd, options.limit)) {
            kill(pid, SIGKILL);
            result.timedOut = true;
        }
        close(pidfd);
    } else if (options.killAfter) {
        // No process descriptor to wait on (old kernel): the kill delay as a plain pause.
        std::this_thread::sleep_for(*options.killAfter);
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Reaps the child and fetches its status; a signal arriving in the test process only restarts
    // the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.elapsed = std::chrono::steady_clock::now() - start;
    // Just one of the two applies: a process ended by a signal has no exit status. A timed-out run
    // that was killed here shows both timedOut and SIGKILL as its signal.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // Read only after the child was reaped, so all that it wrote itself is in the file.
    result.output = ReadFile(outputFile);
    return result;
}

// Returns the packer's combined output and throws on a nonzero exit status, with the arguments and
// output in the message. The output is in memory before the scratch folder goes away.
std::string RunPack(const std::vector<std::string>& args) {
    TempDir scratch("orvane-e2e-pack");
    std::vector<std::string> argv{ORVANE_PACK_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = RunProcess(argv, scratch.path() / "output.txt");
    if (r.exitCode != 0) {
        std::string command;
        for (const std::string& a : args) command += " " + a;
        throw std::runtime_error("orvane-pack" + command + " failed: " + r.Describe());
    }
    return r.output;
}

ProcessResult RunHost(const fs::path& package, const fs::path& data, const fs::path& outputFile,
                      const RunOptions& options) {
    // Unpaced: the tests time downloads and kills, not frames.
    return RunProcess({ORVANE_BIN, "--package", package.string(), "--data", data.string(), "--headless", "--fast"},
                      outputFile, options);
}

// ---- content sources ------------------------------------------------------------------------

ContentSource::ContentSource(fs::path folder, std::string updateUrl, int channel)
    : folder_(std::move(folder)), updateUrl_(std::move(updateUrl)), channel_(channel) {
    fs::create_directories(folder_);
    // The copy does not overwrite, so the folder must not already hold the loading files.
    fs::copy(DemoFolder() / "loading", folder_ / "loading", fs::copy_options::recursive);
    // Describe names this same bundle as the loadingBundle, so the two names must stay equal.
    SetBundle("uiinitloading", {"loading/*"});
    modules_["Start"] = "lua/Start";
    SetStartScript(QuittingStartScript());
}

// Writes the file only. It reaches a bundle when a pattern given to SetBundle matches it, or a
// module when it lies under that module's folder.
void ContentSource::Put(const std::string& relative, std::string_view content) {
    WriteFile(folder_ / relative, content);
}

// Leaves the bundle patterns as they are; removing a file that does not exist is not an error.
void ContentSource::Remove(const std::string& relative) { fs::remove(folder_ / relative); }

void ContentSource::SetBundle(const std::string& name, std::vector<std::string> patterns) {
    // Replaces the whole pattern list of a bundle already known by that name; nothing is merged.
    bundles_[name] = std::move(patterns);
}

void ContentSource::SetStartScript(std::string_view lua) { Put("lua/Start/Lua/GameMain.lua", lua); }

void ContentSource::SetModuleScript(const std::string& module, std::string_view lua) {
    // Registers the folder and writes Main.lua into its Lua subfolder. The Start module differs:
    // its script is GameMain.lua.
    modules_[module] = "lua/" + module;
    Put("lua/" + module + "/Lua/Main.lua", lua);
}

// Rewrites pack.json from the current state, with only the version coming from the caller. Package
// and Publish must call it before the packer, which would otherwise read the previous version and
// bundles.
void ContentSource::Describe(const std::string& version) const {
    std::ostringstream json;
    json << "{\n  \"version\": " << Quote(version) << ",\n  \"platform\": " << Quote(kPlatform)
         << ",\n  \"bundles\": {\n";
    std::size_t i = 0;
    for (const auto& [name, patterns] : bundles_) {
        json << "    " << Quote(name) << ": {\"files\": " << PatternList(patterns) << "}"
             << (++i < bundles_.size() ? ",\n" : "\n");
    }
    json << "  },\n  \"scripts\": {";
    i = 0;
    for (const auto& [module, source] : modules_) json << (i++ ? ", " : "") << Quote(module) << ": " << Quote(source);
    json << "},\n  \"loadingBundle\": \"uiinitloading\",\n"
         << "  \"config\": {\"channel\": " << channel_ << ", \"gameParam\": \"all\", \"updateUrl\": "
         << Quote(updateUrl_) << (extraConfig_.empty() ? "" : ", ") << extraConfig_ << "}\n}\n";
    WriteFile(folder_ / "pack.json", json.str());
}

void ContentSource::Package(const std::string& version, const fs::path& out) const {
    Describe(version);
    RunPack({"package", folder_.string(), "--out", out.string()});
}

void ContentSource::Publish(const std::string& version, const fs::path& www) const {
    Describe(version);
    std::vector<std::string> args = {"publish", folder_.string(), "--server", www.string()};
    // Signing applies to publishing only and only once a key is set; Package passes no key.
    if (!signingKey_.empty()) args.insert(args.end(), {"--sign", signingKey_.string()});
    RunPack(args);
}

std::string QuittingStartScript() {
    // Logs its parameter and then asks the app to quit, so that a host run ends by itself. The
    // crash test searches the output for this log line with the parameter "all", so the wording
    // must stay in step.
    return R"lua(
GameMain = {}
function GameMain.Start(param)
    Host.Engine.Debug.Log("e2e: GameMain.Start(" .. tostring(param) .. ")")
    Host.Orvane.UpdateManager.Instance:QuitApp()
end
function GameMain.OnApplicationQuit() end
function GameMain.OnApplicationFocus(focused) end
function GameMain.OnReceivedMessage(text) end
)lua";
}

fs::path VersionFolder(const fs::path& www, const std::string& version) {
    return www / "version" / kPlatform / version;
}

std::string FileAddress(const std::string& version, const std::string& path) {
    // The server-side twin of VersionFolder: joined to the www folder, this address names the same
    // file. Change both together.
    return std::string("/version/") + kPlatform + "/" + version + "/" + path;
}

std::string VersionListAddress() { return std::string("/version/") + kPlatform + "/version.txt"; }

std::map<std::string, int> ContentFileRequests(const std::map<std::string, int>& counts) {
    std::map<std::string, int> files;
    for (const auto& [path, n] : counts)
        if (path != VersionListAddress() && !path.ends_with("/versions.csv")) files[path] = n;
    return files;
}

// ---- manifests ------------------------------------------------------------------------------

const ManifestEntry* Manifest::Find(const std::string& path) const {
    // Returns the first match as a pointer into entries, valid only while the manifest lives and
    // its entries are not changed.
    for (const ManifestEntry& e : entries)
        if (e.path == path) return &e;
    return nullptr;
}

// The records this tool's content produces never need quoting (bundle names hold no
// comma or quote), so a plain split reads them.
std::optional<Manifest> ReadManifest(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::string text = ReadFile(file);
    // Drops a UTF-8 byte order mark, which would otherwise become part of the version string.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream lines(text);
    std::string line;
    // The first line starts with the version. An empty file or an empty first line is no manifest.
    if (!std::getline(lines, line) || line.empty()) return std::nullopt;
    Manifest m;
    m.version = SplitFields(line)[0];
    // Records end at the first empty line or at the end of the file. One bad record rejects the
    // whole manifest, so callers never see a partial list.
    while (std::getline(lines, line) && !line.empty()) {
        const std::vector<std::string> f = SplitFields(line);
        if (f.size() < 3) return std::nullopt;
        ManifestEntry e;
        e.path = f[0];
        e.md5 = f[1];
        // Text without a leading number and numbers too large both throw, and both make the
        // manifest unreadable.
        try {
            e.size = std::stoull(f[2]);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // A fourth field names the version whose folder holds the file. Without it the manifest's
        // own version counts, and FetchedOnce builds the address from the result.
        e.version = f.size() > 3 ? f[3] : m.version;
        m.entries.push_back(e);
    }
    return m;
}

std::vector<ManifestEntry> ChangedEntries(const Manifest& from, const Manifest& to,
                                          bool (*wanted)(const ManifestEntry&)) {
    std::vector<ManifestEntry> changed;
    for (const ManifestEntry& e : to.entries) {
        const ManifestEntry* old = from.Find(e.path);
        // New paths and paths with another MD5 count. A different size or version field alone does
        // not, and files that exist only in the older manifest are not reported.
        if (wanted(e) && (!old || old->md5 != e.md5)) changed.push_back(e);
    }
    return changed;
}

std::map<std::string, int> FetchedOnce(const std::vector<ManifestEntry>& entries) {
    std::map<std::string, int> fetches;
    // Uses the version of each entry, not of the manifest, so files kept from different versions
    // get different folders.
    for (const ManifestEntry& e : entries) fetches[FileAddress(e.version, e.path)] = 1;
    return fetches;
}

bool IsSubGamePath(const std::string& path) {
    std::string lower = path;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Matches at the start only: "Game_X/data" and "LuaBytes/Game_X" count, "ui/game_x" does not.
    return lower.rfind("game_", 0) == 0 || lower.rfind("luabytes/game_", 0) == 0;
}

// Checks the folder against its own manifest, whatever version that is, while ContentProblems
// checks it against an expected one. Files that are not listed are ignored.
std::vector<std::string> ManifestProblems(const fs::path& data) {
    std::vector<std::string> problems;
    const fs::path file = data / "versions.csv";
    std::error_code ec;
    // No manifest means nothing is promised yet, which is valid after a kill early in a first
    // start. A manifest that exists but cannot be parsed is a problem.
    if (!fs::exists(file, ec)) return problems;
    const std::optional<Manifest> m = ReadManifest(file);
    if (!m) return {"versions.csv is not a readable manifest"};
    for (const ManifestEntry& e : m->entries) {
        const std::optional<std::string> md5 = FileMd5(data / e.path);
        if (!md5) {
            problems.push_back(e.path + ": listed but missing");
        } else if (*md5 != e.md5) {
            problems.push_back(e.path + ": listed with " + e.md5 + ", holds " + *md5);
        } else if (fs::file_size(data / e.path, ec) != e.size) {
            problems.push_back(e.path + ": listed with size " + std::to_string(e.size));
        }
    }
    return problems;
}

std::vector<std::string> ContentProblems(const fs::path& data, const Manifest& expected,
                                         bool (*wanted)(const ManifestEntry&)) {
    std::vector<std::string> problems;
    const std::optional<Manifest> local = ReadDataManifest(data);
    if (!local) return {"the data folder has no readable versions.csv"};
    // Checks each wanted entry twice, on disk and in the folder's manifest, so one entry can give
    // two problems. Extra files and extra records are not reported.
    for (const ManifestEntry& e : expected.entries) {
        if (!wanted(e)) continue;
        const std::optional<std::string> md5 = FileMd5(data / e.path);
        // A missing file has no value, which compares unequal to any MD5, so it is reported as
        // holding "nothing".
        if (md5 != e.md5) problems.push_back(e.path + ": holds " + md5.value_or("nothing") + ", expected " + e.md5);
        const ManifestEntry* listed = local->Find(e.path);
        if (!listed) problems.push_back(e.path + ": not in the data manifest");
        else if (listed->md5 != e.md5) problems.push_back(e.path + ": data manifest lists " + listed->md5);
    }
    return problems;
}

std::string Lines(const std::vector<std::string>& problems) {
    // No problems give an empty string. Tests compare with "" so that a failure prints the whole
    // list.
    std::string out;
    for (const std::string& p : problems) out += p + "\n";
    return out;
}

// ---- the content most tests boot ------------------------------------------------------------

TwoVersions::TwoVersions() { fs::create_directories(www()); }

void TwoVersions::BuildShipped(const std::string& updateUrl, const std::string& startScript) {
    // Creates the source that PublishLatest goes on changing, so this must run first.
    source_ = std::make_unique<ContentSource>(root() / "src", updateUrl);
    ContentSource& src = *source_;
    // A fixed seed gives the same content on each run. The order of the RandomText calls matters,
    // since each one moves the generator on.
    std::mt19937 rng(20240601);
    src.SetStartScript(startScript);
    src.Put("common/a.txt", RandomText(8 * 1024, rng));
    src.Put("common/b.txt", RandomText(16 * 1024, rng));
    src.SetBundle(kUnchanged, {"common/*.txt"});
    src.Put("data/cards.txt", RandomText(20 * 1024, rng));
    src.SetBundle("data/cards", {"data/cards.txt"});
    src.Put("ui/lobby/layout.txt", RandomText(6 * 1024, rng));
    src.SetBundle("ui/lobby", {"ui/lobby/*.txt"});
    src.Put("game_x/data.txt", RandomText(12 * 1024, rng));
    src.SetBundle(kSubGameBundle, {"game_x/data.txt"});
    src.SetModuleScript("Game_X", "GameX = {}\n");
    src.Package(kShipped, package());
    // The shipped version goes to the server as well as into the package, so both versions are
    // there after PublishLatest.
    src.Publish(kShipped, www());
}

void TwoVersions::PublishLatest() {
    ContentSource& src = *source_;
    // A seed other than the one in BuildShipped, so the rewritten files get new content. The
    // common files are left alone, which keeps the kUnchanged bundle the same in both versions.
    std::mt19937 rng(20240602);
    src.Put("data/cards.txt", RandomText(24 * 1024, rng));
    src.Put("ui/lobby/layout.txt", RandomText(5 * 1024, rng));
    src.Put("data/extra.txt", RandomText(10 * 1024, rng));
    src.SetBundle(kAdded, {"data/extra.txt"});
    src.Put("game_x/data.txt", RandomText(14 * 1024, rng));
    src.Publish(kLatest, www());
}

Manifest TwoVersions::Published(const std::string& version) const {
    const std::optional<Manifest> m = ReadManifest(VersionFolder(www(), version) / "versions.csv");
    if (!m) throw std::runtime_error("no published manifest of " + version);
    return *m;
}

Manifest TwoVersions::Shipped() const {
    const std::optional<Manifest> m = ReadManifest(package() / "versions.csv");
    if (!m) throw std::runtime_error("no package manifest");
    return *m;
}

// ---- a scriptable server --------------------------------------------------------------------

FaultyServer::FaultyServer(fs::path root) : root_(std::move(root)) {
    // The pattern matches every path, so all GET requests pass through Handle and are counted
    // there.
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // One request per connection, so that many transfers at once cannot hold every worker.
    server_.set_keep_alive_max_count(1);
    // Binding before the thread starts makes the port known, and a failed bind can be reported
    // from the constructor.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("FaultyServer: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // listen_after_bind blocks in its own thread; waiting here means the server accepts requests
    // once the constructor returns.
    if (!TestSupport::WaitUntil([this] { return server_.is_running(); }))
        throw std::runtime_error("FaultyServer: the server did not start");
}

FaultyServer::~FaultyServer() {
    // The stop must come first: the thread returns only when listening ends, so joining it earlier
    // would wait forever.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

// The count covers requests from the server's start, not from this call. A path already requested
// three times is not failed by a count of 2. A corruption rule for the same path stays in force
// and follows the failures.
void FaultyServer::FailFirst(const std::string& path, int count, int status) {
    std::lock_guard lock(mutex_);
    rules_[path].failFirst = count;
    rules_[path].status = status;
}

void FaultyServer::CorruptFirst(const std::string& path, int count) {
    std::lock_guard lock(mutex_);
    rules_[path].corruptFirst = count;
}

int FaultyServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Looks up without inserting, so asking about a path does not add it to Counts.
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int FaultyServer::HitsUnder(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [path, hits] : hits_)
        if (path.rfind(prefix, 0) == 0) n += hits;
    return n;
}

std::map<std::string, int> FaultyServer::Counts() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, which later requests do not change.
    return hits_;
}

void FaultyServer::Handle(const httplib::Request& req, httplib::Response& res) {
    Rule rule;
    int hit = 0;
    {
        // Requests are handled on several threads. The lock covers only the count and a copy of
        // the rule, so file reads do not hold up other requests.
        std::lock_guard lock(mutex_);
        // Yields the number of earlier requests, so the first one sees 0. Requests that end in a
        // failure or a 404 are counted too.
        hit = hits_[req.path]++;
        if (const auto it = rules_.find(req.path); it != rules_.end()) rule = it->second;
    }
    if (hit < rule.failFirst) {
        res.status = rule.status;
        res.set_content("failing on purpose", "text/plain");
        return;
    }
    // The leading slash must go: joining an absolute path would replace the root instead of
    // extending it.
    const fs::path file = (root_ / fs::path(req.path).relative_path()).lexically_normal();
    std::error_code ec;
    const bool inside = file.string().rfind(root_.lexically_normal().string(), 0) == 0;
    if (!inside || !fs::is_regular_file(file, ec)) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    std::string content = ReadFile(file);
    // Corruption starts where the failures end: with failFirst 2 and corruptFirst 1, requests 0
    // and 1 fail, 2 is corrupted and 3 is served as it is. The XOR always changes the first byte
    // but not the size, so a size check alone would not notice. An empty file has no byte to
    // change.
    if (hit < rule.failFirst + rule.corruptFirst && !content.empty()) content[0] = static_cast<char>(content[0] ^ 0x5A);
    res.set_content(content, "application/octet-stream");
}

int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, which lets the system pick a free one; getsockname then reads
    // back which it was.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("no free port");
    }
    // The socket never listened and is closed before returning, so the caller gets a port number
    // with no server of this test behind it.
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace E2e
