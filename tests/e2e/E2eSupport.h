#pragma once
// Shared pieces of the end-to-end tests: running the content tool and the host as real
// processes, content source folders written by the tests, reading a data folder's
// manifest and checking the files it lists, and a scriptable HTTP server for the faults a
// static server cannot produce.
#include <httplib.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace E2e {

namespace fs = std::filesystem;
using TestSupport::TempDir;

/// The content-server platform folder the host asks for.
inline constexpr const char* kPlatform = "Android";

// ---- files ----------------------------------------------------------------------------------

std::string ReadFile(const fs::path& path);
/// Writes `content`, creating the folders.
void WriteFile(const fs::path& path, std::string_view content);
/// MD5 of `bytes` as 32 lower-case hex digits (OpenSSL, independent of the host's code).
std::string Md5Hex(std::string_view bytes);
/// MD5 of a file's content; none when the file cannot be read.
std::optional<std::string> FileMd5(const fs::path& path);
/// `size` bytes from `rng`, printable so that failures can show them.
std::string RandomText(std::size_t size, std::mt19937& rng);

// ---- processes ------------------------------------------------------------------------------

struct ProcessResult {
    /// Exit status when the process exited, else -1.
    int exitCode = -1;
    /// The signal that ended the process, else 0.
    int signal = 0;
    /// The process outlived the safety limit and was killed.
    bool timedOut = false;
    /// stdout and stderr, interleaved as written.
    std::string output;
    /// Wall time from the start to the end of the process.
    std::chrono::duration<double> elapsed{};

    bool Has(std::string_view text) const { return output.find(text) != std::string::npos; }
    int Count(std::string_view text) const;
    /// Position of the first `text` at or after `from`, npos when missing.
    std::size_t Find(std::string_view text, std::size_t from = 0) const { return output.find(text, from); }
    /// A description for failure messages: status and the output's last lines.
    std::string Describe() const;
};

struct RunOptions {
    /// Kill the process with SIGKILL after this long (when it is still running).
    std::optional<std::chrono::microseconds> killAfter;
    /// Safety limit: a process running longer is killed and marked timedOut.
    std::chrono::seconds limit{180};
};

/// Runs `argv` (argv[0] searched in PATH) to its end with stdout and stderr going to
/// `outputFile`, and waits for it (waitpid).
ProcessResult RunProcess(const std::vector<std::string>& argv, const fs::path& outputFile,
                         const RunOptions& options = {});

/// Runs orvane-pack; throws std::runtime_error with its output when it fails.
std::string RunPack(const std::vector<std::string>& args);

/// Runs the host headless and unpaced (--fast) on `package` with the data folder `data`.
ProcessResult RunHost(const fs::path& package, const fs::path& data, const fs::path& outputFile,
                      const RunOptions& options = {});

// ---- content sources ------------------------------------------------------------------------

/// A content source folder for orvane-pack: the demo's loading screen, a start script and
/// the test's own bundles, files and sub-game modules, described by a pack.json written
/// on demand (remote mode against `updateUrl`).
class ContentSource {
public:
    ContentSource(fs::path folder, std::string updateUrl, int channel = 7);

    const fs::path& folder() const { return folder_; }
    /// A file below the folder (bundled only when a bundle's patterns match it).
    void Put(const std::string& relative, std::string_view content);
    void Remove(const std::string& relative);
    /// A bundle of the given file patterns (replaces one of the same name).
    void SetBundle(const std::string& name, std::vector<std::string> patterns);
    /// The start module's main script (lua/Start/Lua/GameMain.lua).
    void SetStartScript(std::string_view lua);
    /// A script module (e.g. "Game_X") with one script file.
    void SetModuleScript(const std::string& module, std::string_view lua);

    /// More members of config.txt, as JSON text (`"rollback": true, "contentPublicKey": "..."`).
    void SetExtraConfig(std::string members) { extraConfig_ = std::move(members); }
    /// Publish signs each version's manifest with this private key file (publish --sign).
    void SignWith(fs::path keyFile) { signingKey_ = std::move(keyFile); }

    /// Writes pack.json for `version`.
    void Describe(const std::string& version) const;
    /// Packages `version` into `out` (a package folder).
    void Package(const std::string& version, const fs::path& out) const;
    /// Publishes `version` into the content-server tree `www`.
    void Publish(const std::string& version, const fs::path& www) const;

private:
    fs::path folder_;
    std::string updateUrl_;
    int channel_;
    std::map<std::string, std::vector<std::string>> bundles_;
    std::map<std::string, std::string> modules_;  // module name -> source folder
    std::string extraConfig_;
    fs::path signingKey_;
};

/// The start script the tests use unless they need more: logs "e2e: GameMain.Start(<param>)"
/// and quits.
std::string QuittingStartScript();

/// Folder of a published version: www/version/Android/<version>.
fs::path VersionFolder(const fs::path& www, const std::string& version);
/// Address path of a content file of a version: /version/Android/<version>/<path>.
std::string FileAddress(const std::string& version, const std::string& path);
/// Address path of the version list.
std::string VersionListAddress();
/// Of request counts per address path, those of content files (the version list and the
/// manifests left out).
std::map<std::string, int> ContentFileRequests(const std::map<std::string, int>& counts);

// ---- manifests ------------------------------------------------------------------------------

struct ManifestEntry {
    std::string path;
    std::string md5;
    std::uint64_t size = 0;
    std::string version;
};

struct Manifest {
    std::string version;
    std::vector<ManifestEntry> entries;

    const ManifestEntry* Find(const std::string& path) const;
};

/// Reads a versions.csv; none when it is missing or not a manifest.
std::optional<Manifest> ReadManifest(const fs::path& file);
/// Reads a data folder's versions.csv.
inline std::optional<Manifest> ReadDataManifest(const fs::path& data) { return ReadManifest(data / "versions.csv"); }

/// The entries of `to` that `from` lacks or lists with another MD5, of those `wanted` selects.
std::vector<ManifestEntry> ChangedEntries(const Manifest& from, const Manifest& to,
                                          bool (*wanted)(const ManifestEntry&));
/// Each entry's address path (its own version's folder) once.
std::map<std::string, int> FetchedOnce(const std::vector<ManifestEntry>& entries);

/// Whether the path is sub-game content (downloaded on demand, not by the main update).
bool IsSubGamePath(const std::string& path);

/// What is wrong with a data folder against its own manifest: every file the manifest
/// lists must exist with exactly the listed MD5 and size. Empty when consistent (and
/// when there is no manifest at all).
std::vector<std::string> ManifestProblems(const fs::path& data);

/// What is wrong with a data folder against `expected` for the entries `wanted` selects:
/// the file must hold the entry's MD5 and the data manifest must list that MD5.
std::vector<std::string> ContentProblems(const fs::path& data, const Manifest& expected,
                                         bool (*wanted)(const ManifestEntry&));

/// Problems joined one per line, for failure messages.
std::string Lines(const std::vector<std::string>& problems);

// ---- the content most tests boot ------------------------------------------------------------

/// Two content versions: 1.0.0 shipped in a package, 1.0.1 published after it with
/// changed files, an added file and changed sub-game content (which the main update
/// leaves to the sub-game downloader). Folders: temp/src, temp/package, temp/www (the
/// content-server root, made at once so that a server can serve it before it is
/// filled) and temp/data (the host's data folder).
class TwoVersions {
public:
    static constexpr const char* kShipped = "1.0.0";
    static constexpr const char* kLatest = "1.0.1";
    /// Bundles whose content 1.0.1 changes.
    static inline const std::vector<std::string> kChanged{"data/cards", "ui/lobby"};
    /// The bundle 1.0.1 adds.
    static constexpr const char* kAdded = "data/extra";
    /// A bundle both versions share unchanged.
    static constexpr const char* kUnchanged = "common";
    /// The sub-game's bundle (changed in 1.0.1) and its name.
    static constexpr const char* kSubGameBundle = "game_x/data";
    static constexpr const char* kSubGame = "game_x";

    TwoVersions();

    const fs::path& root() const { return temp_.path(); }
    fs::path www() const { return root() / "www"; }
    fs::path package() const { return root() / "package"; }
    fs::path data() const { return root() / "data"; }
    /// A file for a run's output below the temporary folder.
    fs::path Log(const std::string& name) const { return root() / "logs" / name; }

    /// Writes 1.0.0 for `updateUrl`, packages and publishes it, then publishes 1.0.1.
    /// `startScript` is the start module's main script of both versions.
    void Build(const std::string& updateUrl, const std::string& startScript = QuittingStartScript()) {
        BuildShipped(updateUrl, startScript);
        PublishLatest();
    }
    /// The first half of Build: 1.0.0 packaged and published.
    void BuildShipped(const std::string& updateUrl, const std::string& startScript = QuittingStartScript());
    /// The second half: 1.0.1 published.
    void PublishLatest();
    ContentSource& source() { return *source_; }

    /// The published manifest of `version` and the package's.
    Manifest Published(const std::string& version) const;
    Manifest Shipped() const;

private:
    TempDir temp_{"orvane-e2e"};
    std::unique_ptr<ContentSource> source_;
};

/// Entry filters for ContentProblems.
inline bool MainContent(const ManifestEntry& e) { return !IsSubGamePath(e.path); }
inline bool SubGameContent(const ManifestEntry& e) { return IsSubGamePath(e.path); }
inline bool AnyContent(const ManifestEntry&) { return true; }

// ---- a scriptable server --------------------------------------------------------------------

/// Serves a folder on 127.0.0.1 (cpp-httplib) and counts requests per path; single paths
/// can be told to answer their first N requests with an error status or with damaged
/// bytes. Files are read from disk at each request.
class FaultyServer {
public:
    explicit FaultyServer(fs::path root);
    ~FaultyServer();
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// The first `count` requests of `path` get status `status` (500 when not given).
    void FailFirst(const std::string& path, int count, int status = 500);
    /// The first `count` requests of `path` get the file with its first byte changed.
    void CorruptFirst(const std::string& path, int count);
    /// Requests of `path` (query strings ignored) so far.
    int Hits(const std::string& path) const;
    /// Requests of all paths that begin with `prefix`.
    int HitsUnder(const std::string& prefix) const;
    /// Requests per path so far.
    std::map<std::string, int> Counts() const;

private:
    struct Rule {
        int failFirst = 0;
        int status = 500;
        int corruptFirst = 0;
    };
    void Handle(const httplib::Request& req, httplib::Response& res);

    fs::path root_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Rule> rules_;
    std::map<std::string, int> hits_;
};

/// A port on 127.0.0.1 that nothing listens on (found free a moment ago).
int UnusedPort();

}  // namespace E2e
