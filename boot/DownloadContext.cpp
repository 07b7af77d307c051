#include "boot/DownloadContext.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>

#include "boot/BuildConfig.h"
#include "boot/ContentAddress.h"
#include "boot/GloablVersionTool.h"
#include "boot/PathUtil.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "foundation/FileTool.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;

bool WriteManifest(const VersionInfo& info, const fs::path& dataFolder) {
    const std::optional<fs::path> file = PathUtil::ResolveInside(dataFolder, BuildConfig::versionFileName);
    std::string error = "no data folder to hold it";
    if (file && Engine::WriteFileAtomically(*file, info.ToCsvText(), &error)) return true;
    Engine::Log::Error("versions.csv not written: " + error);
    return false;
}

/// `info` without the entries of `path`.
VersionInfo Without(const VersionInfo& info, const std::string& path) {
    VersionInfo rest;
    rest.version = info.version;
    for (const VersionFileInfoPtr& entry : info.infoList)
        if (entry && entry->path != path) rest.AddFileInfo(entry);
    return rest;
}

}  // namespace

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
        Engine::Log::Error("download refused: \"" + entry.path + "\" (version \"" + entry.version +
                           "\") is not inside the content server's platform root");
    return address;
}

std::optional<std::string> DownloadContext::InitialAddress(const VersionFileInfo& entry) const {
    if (!packageMode) return RemoteAddress(entry);
    const std::optional<fs::path> source = PathUtil::ResolveInside(packageFolder, entry.path);
    if (!source) {
        Engine::Log::Error("download refused: \"" + entry.path + "\" is not inside the package folder");
        return std::nullopt;
    }
    return PathUtil::FileUri(*source);
}

std::shared_ptr<DownloadContext> DownloadContext::ForPass() const {
    auto pass = std::make_shared<DownloadContext>(*this);
    if (!pass->localVersionInfo) {
        if (!GloablVersionTool::localVersionInfo) GloablVersionTool::localVersionInfo = std::make_shared<VersionInfo>();
        pass->localVersionInfo = GloablVersionTool::localVersionInfo;
    }
    return pass;
}

int DownloadContext::RequestTimeout(std::uint64_t size) const {
    const std::uint64_t extra = minBytesPerSecond == 0 ? 0 : size / minBytesPerSecond;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const std::uint64_t base = static_cast<std::uint64_t>(std::max(minRequestSeconds, 1));
    return static_cast<int>(std::min(limit, base + std::min(extra, limit)));
}

std::optional<fs::path> DownloadContext::TargetFile(const VersionFileInfo& entry) const {
    std::optional<fs::path> target = PathUtil::ResolveInside(dataFolder, entry.path);
    if (!target) Engine::Log::Error("download refused: \"" + entry.path + "\" is not inside the data folder");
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
    if (listed && listed->md5 != entry.md5 && !WriteManifest(Without(*localVersionInfo, entry.path), dataFolder)) {
        error = "the manifest could not drop the old entry of \"" + entry.path + "\"";
        return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Engine::WriteFileAtomically(*target, content, &error)) return false;
    localVersionInfo->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>(entry));
    return true;
}

bool DownloadContext::WriteLocalManifest() const {
    if (!localVersionInfo) {
        Engine::Log::Error("versions.csv not written: no data-folder manifest");
        return false;
    }
    return WriteManifest(*localVersionInfo, dataFolder);
}

}  // namespace Orvane
