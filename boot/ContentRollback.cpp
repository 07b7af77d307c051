#include "boot/ContentRollback.h"

#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "boot/BuildConfig.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "foundation/FileIo.h"
#include "foundation/FileTool.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Engine::PlayerPrefs;

constexpr const char* kStartedKey = "startedContentVersion";
constexpr const char* kAttemptsKey = "contentStartAttempts";
constexpr const char* kHeldBackKey = "heldBackContentVersion";

struct Attempts {
    std::string version;
    int count = 0;
};

Attempts ReadAttempts() {
    const std::string text = PlayerPrefs::GetString(kAttemptsKey);
    const std::size_t bar = text.rfind('|');
    Attempts a;
    if (bar == std::string::npos) return a;
    const char* begin = text.data() + bar + 1;
    const char* end = text.data() + text.size();
    if (std::from_chars(begin, end, a.count).ptr != end) return {};
    a.version = text.substr(0, bar);
    return a;
}

std::shared_ptr<VersionInfo> ReadManifest(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    try {
        return VersionInfo::FromCsvText(FileIo::ReadAllText(file), ManifestSource::DataFolder);
    } catch (const std::exception& e) {
        Log::Warning(file.string() + ": " + e.what());
        return nullptr;
    }
}

bool HoldsListedBytes(const fs::path& root, const VersionFileInfo& entry) {
    const std::optional<fs::path> file = PathUtil::ResolveInside(root, entry.path);
    return file && FileTool::GetFileMd5(file->string()) == entry.md5;
}

/// Keeps `source` at `target`: a hard link, or a copy where links cannot be made.
bool Keep(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::create_hard_link(source, target, ec);
    if (ec) fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) Log::Warning("rollback: " + source.string() + " not kept aside: " + ec.message());
    return !ec;
}

/// Removes a kept set, its manifest first: a removal cut short leaves no set to restore.
void Discard(const fs::path& kept) {
    std::error_code ec;
    fs::remove(kept / BuildConfig::versionFileName, ec);
    fs::remove_all(kept, ec);
}

}  // namespace

std::string ContentRollback::DataVersion(const fs::path& dataFolder) {
    std::error_code ec;
    const fs::path file = dataFolder / BuildConfig::versionFileName;
    if (!fs::is_regular_file(file, ec)) return "";
    try {
        const auto records = ManifestCsv::Read(FileIo::ReadAllText(file), 1);
        return records && !records->empty() ? records->front().front() : std::string();
    } catch (const std::exception&) {
        return "";
    }
}

void ContentRollback::KeepAside(const fs::path& dataFolder, const VersionInfo& local, const VersionFileQueue& queue) {
    const fs::path kept = dataFolder / kFolderName;
    // Only a complete set has a manifest: a new set is made beside and renamed in with it.
    std::shared_ptr<VersionInfo> set = ReadManifest(kept / BuildConfig::versionFileName);
    // A set stays until a newer version than the one it was kept for has started; one kept
    // for the data folder's own version is from a pass cut short, which may have replaced
    // files that are now only in the set.
    if (set && local.version == PlayerPrefs::GetString(kStartedKey) && set->version != local.version) set = nullptr;
    const bool fresh = !set;
    const fs::path folder = fresh ? dataFolder / (std::string(kFolderName) + ".part") : kept;
    std::error_code ec;
    if (fresh) {
        fs::remove_all(folder, ec);
        set = std::make_shared<VersionInfo>();
        set->version = local.version;
        for (const VersionFileInfoPtr& entry : local.infoList)
            if (entry && !local.replacing.count(entry->path)) set->AddFileInfo(std::make_shared<VersionFileInfo>(*entry));
    }
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Warning("rollback: " + folder.string() + " cannot be made: " + ec.message() + "; nothing is kept aside");
        return;
    }
    for (const VersionFileInfoPtr& entry : queue) {
        const VersionFileInfoPtr listed = entry ? set->GetVersionFileInfo(entry->path) : nullptr;
        if (!listed) continue;  // a new file: nothing to keep
        const std::optional<fs::path> source = PathUtil::ResolveInside(dataFolder, entry->path);
        const std::optional<fs::path> target = PathUtil::ResolveInside(folder, entry->path);
        if (!source || !target || fs::exists(*target, ec)) continue;
        // Added to an older set: only a file that still holds that version's bytes.
        if (!fresh && !HoldsListedBytes(dataFolder, *listed)) continue;
        Keep(*source, *target);
    }
    if (!fresh) return;
    std::string error;
    if (!Engine::WriteFileAtomically(folder / BuildConfig::versionFileName, set->ToCsvText(), &error)) {
        Log::Warning("rollback: " + folder.string() + " not kept: its manifest was not written: " + error);
        return;
    }
    Discard(kept);
    fs::rename(folder, kept, ec);
    if (ec) Log::Warning("rollback: " + folder.string() + " not renamed to " + kept.string() + ": " + ec.message());
}

void ContentRollback::CountStart(const std::string& version) {
    if (version.empty() || version == PlayerPrefs::GetString(kStartedKey)) return;
    Attempts a = ReadAttempts();
    const int count = a.version == version ? a.count + 1 : 1;
    PlayerPrefs::SetString(kAttemptsKey, version + "|" + std::to_string(count));
    PlayerPrefs::Save();  // before the scripts run: a process dying in them has counted
}

void ContentRollback::Started(const fs::path& dataFolder, const std::string& version) {
    if (version.empty()) return;
    PlayerPrefs::SetString(kStartedKey, version);
    PlayerPrefs::DeleteKey(kAttemptsKey);
    PlayerPrefs::Save();
    Discard(dataFolder / kFolderName);
    std::error_code ec;
    fs::remove_all(dataFolder / (std::string(kFolderName) + ".part"), ec);
}

bool ContentRollback::RollBackIfFailing(const fs::path& dataFolder) {
    const std::string version = DataVersion(dataFolder);
    const Attempts a = ReadAttempts();
    if (version.empty() || version == PlayerPrefs::GetString(kStartedKey) || a.version != version ||
        a.count < kFailedStarts)
        return false;
    const fs::path kept = dataFolder / kFolderName;
    const std::shared_ptr<VersionInfo> previous = ReadManifest(kept / BuildConfig::versionFileName);
    const std::string failed = "content version " + version + " failed to reach GameMain.Start " +
                               std::to_string(a.count) + " times";
    if (!previous) {
        Log::Error(failed + ", and no earlier version's files are kept aside; starting it again");
        return false;
    }
    Log::Error(failed + "; starting the previous version " + previous->version + " (its files were kept aside)");

    // 1. The manifest stops listing the paths whose files go back.
    std::set<std::string> restoring;
    std::error_code ec;
    for (const VersionFileInfoPtr& entry : previous->infoList) {
        const std::optional<fs::path> file = PathUtil::ResolveInside(kept, entry->path);
        if (file && fs::is_regular_file(*file, ec)) restoring.insert(entry->path);
    }
    const fs::path manifestFile = dataFolder / BuildConfig::versionFileName;
    VersionInfo rest;
    if (const std::shared_ptr<VersionInfo> local = ReadManifest(manifestFile)) {
        rest.version = local->version;
        for (const VersionFileInfoPtr& entry : local->infoList)
            if (!restoring.count(entry->path)) rest.AddFileInfo(entry);
    }
    std::string error;
    if (!Engine::WriteFileAtomically(manifestFile, rest.ToCsvText(), &error)) {
        Log::Error("rollback stopped: " + manifestFile.string() + " not written: " + error);
        return false;
    }
    // 2. The kept files go back in place.
    for (const std::string& path : restoring) {
        const std::optional<fs::path> target = PathUtil::ResolveInside(dataFolder, path);
        if (!target) continue;
        fs::create_directories(target->parent_path(), ec);
        fs::rename(kept / fs::path(path), *target, ec);
        if (ec) Log::Warning("rollback: " + path + " not put back: " + ec.message());
    }
    // 3. Flushed, then the previous manifest lists what holds its bytes (a kept link whose
    //    file was written in place since would not).
    Engine::SyncFileSystem(dataFolder, &error);
    VersionInfo back;
    back.version = previous->version;
    for (const VersionFileInfoPtr& entry : previous->infoList)
        if (HoldsListedBytes(dataFolder, *entry)) back.AddFileInfo(entry);  // kept files included
    if (!Engine::WriteFileAtomically(manifestFile, back.ToCsvText(), &error))
        Log::Error("rollback: " + manifestFile.string() + " not written: " + error);

    PlayerPrefs::SetString(kHeldBackKey, version);
    PlayerPrefs::DeleteKey(kAttemptsKey);
    PlayerPrefs::Save();
    Discard(kept);
    return true;
}

bool ContentRollback::IsHeldBack(const std::string& version) {
    return !version.empty() && PlayerPrefs::GetString(kHeldBackKey) == version;
}

}  // namespace Orvane
