/*
 * Turns manifest entries into source addresses and target paths, puts received bytes into the data
 * folder and keeps "versions.csv" consistent with them. A path or version that would leave its
 * root comes back as an empty optional with an error line, so callers test the result before they
 * request or write. For a batch, BeginReplacing writes the manifest without the queue's paths,
 * StoreFile runs once per file, and WriteLocalManifest lists the paths again. The paths being
 * replaced are kept in the VersionInfo itself, so contexts that share that object also leave them
 * out of their manifest writes.
 */
#include "boot/DownloadContext.h"

#include <algorithm>
#include <exception>
#include <set>
#include <system_error>
#include <utility>

#include "boot/BuildConfig.h"
#include "boot/ContentAddress.h"
#include "boot/GloablVersionTool.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebService.h"
#include "engine/platform/AtomicFile.h"
#include "foundation/FileTool.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;

/// `info` without the entries of `paths` and of the paths it is replacing.
VersionInfo Without(const VersionInfo& info, const std::set<std::string>& paths) {
    // Builds a new VersionInfo and leaves `info` untouched, so an entry dropped from the file is
    // still known in memory and can return with a later write.
    VersionInfo rest;
    rest.version = info.version;
    for (const VersionFileInfoPtr& entry : info.infoList)
        if (entry && !paths.count(entry->path) && !info.replacing.count(entry->path)) rest.AddFileInfo(entry);
    return rest;
}

/// Writes `info` less `left out` and what it is replacing; first flushes the file system,
/// so that every file the written manifest lists is on the disk with its bytes.
bool WriteManifest(const VersionInfo& info, const fs::path& dataFolder, const std::set<std::string>& leftOut = {}) {
    const std::optional<fs::path> file = PathUtil::ResolveInside(dataFolder, BuildConfig::versionFileName);
    // Stands when the path does not resolve; the sync and the write get the same string for their
    // own reasons.
    std::string error = "no data folder to hold it";
    if (file && Engine::SyncFileSystem(dataFolder, &error) &&
        Engine::WriteFileAtomically(*file, Without(info, leftOut).ToCsvText(), &error))
        return true;
    Engine::Log::Error("versions.csv not written: " + error);
    return false;
}

}  // namespace

// "root" and "ui/a b?.png" give "root/ui/a%20b%3F.png"; an empty base gives a leading "/".
std::string JoinAddress(std::string_view base, std::string_view part) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(base);
    if (!out.ends_with('/')) out += '/';
    for (unsigned char c : part) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The byte is unsigned, so both indexes stay within 0 to 15 for UTF-8 bytes too: 0xE6
            // gives "%E6".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> DigestOf(std::span<const std::uint8_t> bytes) {
    try {
        return FileTool::GetMD5Hash(bytes);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> DownloadContext::RemoteAddress(const VersionFileInfo& entry) const {
    std::optional<std::string> address = ContentAddress::File(platformRoot, entry, latestVersion);
    if (!address)
        Engine::Log::Error("download refused: \"" + ManifestCsv::EscapeForLog(entry.path) + "\" (version \"" + ManifestCsv::EscapeForLog(entry.version) +
                           "\") is not inside the content server's platform root");
    return address;
}

std::optional<std::string> DownloadContext::InitialAddress(const VersionFileInfo& entry) const {
    if (!packageMode) return RemoteAddress(entry);
    const std::optional<fs::path> source = PathUtil::ResolveInside(packageFolder, entry.path);
    if (!source) {
        Engine::Log::Error("download refused: \"" + ManifestCsv::EscapeForLog(entry.path) + "\" is not inside the package folder");
        return std::nullopt;
    }
    return PathUtil::FileUri(*source);
}

// The copy is shallow: settings are its own, but the VersionInfo objects are shared, so entries
// recorded during the pass are seen by the other holders of that manifest.
std::shared_ptr<DownloadContext> DownloadContext::ForPass() const {
    auto pass = std::make_shared<DownloadContext>(*this);
    if (!pass->localVersionInfo) {
        if (!GloablVersionTool::localVersionInfo) GloablVersionTool::localVersionInfo = std::make_shared<VersionInfo>();
        pass->localVersionInfo = GloablVersionTool::localVersionInfo;
    }
    return pass;
}

std::size_t DownloadContext::RunningFileLimit() const {
    if (maxRunningFiles > 0) return maxRunningFiles;
    constexpr std::size_t kUnlimitedHost = 128;
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    const long perHost = runtime ? runtime->web().maxHostConnections() : 0;
    // With 6 connections per host the limit is 12; without a runtime, or with a limit of 0, it is
    // 128.
    return perHost > 0 ? static_cast<std::size_t>(perHost) * 2 : kUnlimitedHost;
}

std::optional<fs::path> DownloadContext::TargetFile(const VersionFileInfo& entry) const {
    std::optional<fs::path> target = PathUtil::ResolveInside(dataFolder, entry.path);
    if (!target) Engine::Log::Error("download refused: \"" + ManifestCsv::EscapeForLog(entry.path) + "\" is not inside the data folder");
    return target;
}

bool DownloadContext::StoreFile(const VersionFileInfo& entry, std::span<const std::uint8_t> bytes,
                                std::string& error) {
    const std::optional<fs::path> target = TargetFile(entry);
    if (!target) {
        error = "\"" + entry.path + "\" is not inside the data folder";
        return false;
    }
    if (!localVersionInfo) localVersionInfo = std::make_shared<VersionInfo>();

    // The manifest on disk may list the old file; take it out before the bytes change.
    const VersionFileInfoPtr listed = localVersionInfo->GetVersionFileInfo(entry.path);
    // (unless a pass has taken it out already, and flushes before it lists the file again).
    const bool batched = localVersionInfo->replacing.count(entry.path) > 0;
    // An equal digest needs no rewrite, since the listed entry already describes the new bytes.
    // The drop affects the file only, so if the content write below fails, the entry in memory
    // still stands for the old bytes.
    if (!batched && listed && listed->md5 != entry.md5 &&
        !WriteManifest(*localVersionInfo, dataFolder, {entry.path})) {
        error = "the manifest could not drop the old entry of \"" + entry.path + "\"";
        return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Deferred is enough only while the manifest on disk leaves the path out, because
    // WriteManifest syncs the file system before it lists the file. A single file gets no such
    // sync from here and must be durable at once.
    const auto flush = batched ? Engine::FlushMode::Deferred : Engine::FlushMode::Durable;
    if (!Engine::WriteFileAtomically(*target, content, &error, flush)) return false;
    localVersionInfo->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>(entry));
    return true;
}

void DownloadContext::BeginReplacing(const VersionFileQueue& queue) {
    EndReplacing();
    if (!localVersionInfo) return;
    std::set<std::string> paths;
    for (const VersionFileInfoPtr& entry : queue)
        if (entry) paths.insert(entry->path);
    // On failure `replacing` stays unfilled, so StoreFile treats each file as unbatched and drops
    // old entries one at a time.
    if (paths.empty() || !WriteManifest(*localVersionInfo, dataFolder, paths)) return;
    replacingPaths.assign(paths.begin(), paths.end());
    for (const std::string& path : replacingPaths) localVersionInfo->replacing.insert(path);
}

void DownloadContext::EndReplacing() {
    // Erasing by iterator removes one element per path this pass holds; erasing by key would
    // remove all equal elements of a container that keeps duplicates.
    if (localVersionInfo)
        for (const std::string& path : replacingPaths)
            if (const auto it = localVersionInfo->replacing.find(path); it != localVersionInfo->replacing.end())
                localVersionInfo->replacing.erase(it);
    replacingPaths.clear();
}

bool DownloadContext::WriteLocalManifest() {
    // Must come before the write, or Without would still filter this pass's paths. A path whose
    // file was not stored returns with its old entry, which still matches the old bytes.
    EndReplacing();
    if (!localVersionInfo) {
        Engine::Log::Error("versions.csv not written: no data-folder manifest");
        return false;
    }
    return WriteManifest(*localVersionInfo, dataFolder);
}

}  // namespace Orvane
