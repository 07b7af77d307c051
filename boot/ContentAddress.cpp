/*
 * Builds the request addresses for the version list, manifests, signatures and content files from
 * a platform root and, except for content files, a Unix time given by the caller. Version folders
 * and file paths pass through ContainedPath before they are joined, and one refused part yields no
 * address at all. The root itself is taken as given.
 */
#include "boot/ContentAddress.h"

#include <chrono>
#include <filesystem>

#include "boot/BuildConfig.h"
#include "boot/ContentSignature.h"
#include "boot/DownloadContext.h"
#include "boot/PathUtil.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;

/// A root that names no real folder, so that containment is decided by the text alone.
const fs::path& LexicalRoot() {
    // Built once, on first use; the language makes that initialization thread-safe.
    static const fs::path root = fs::path("/") / "orvane-content-root-that-does-not-exist";
    return root;
}

}  // namespace

std::string ContentAddress::PlatformRoot(std::string_view remoteUrl, std::string_view platformName) {
    std::string root(remoteUrl);
    root += "/version/";
    root += platformName;
    return root;
}

std::string ContentAddress::PlatformRoot(std::string_view remoteUrl) {
    return PlatformRoot(remoteUrl, PathUtil::GetPlatformName().value_or(""));
}

std::string ContentAddress::VersionList(std::string_view root, std::int64_t unixSeconds) {
    return std::string(root) + "/version.txt?time=" + std::to_string(unixSeconds);
}

std::optional<std::string> ContentAddress::Manifest(std::string_view root, std::string_view version,
                                                    std::int64_t unixSeconds) {
    const std::optional<std::string> folder = ContainedPath(version);
    if (!folder) return std::nullopt;
    // The query goes on after the joins, so its "?" and "%20" stay as written instead of being
    // encoded as part of the path.
    return JoinAddress(JoinAddress(root, *folder), BuildConfig::versionFileName) + "?time%20=%20" +
           std::to_string(unixSeconds);
}

std::optional<std::string> ContentAddress::ManifestSignature(std::string_view root, std::string_view version,
                                                             std::int64_t unixSeconds) {
    const std::optional<std::string> folder = ContainedPath(version);
    if (!folder) return std::nullopt;
    return JoinAddress(JoinAddress(root, *folder), ContentSignature::kSignatureFileName) + "?time=" +
           std::to_string(unixSeconds);
}

std::optional<std::string> ContentAddress::File(std::string_view root, const VersionFileInfo& entry,
                                                std::string_view latestVersion) {
    // With latest version "1.0.2", an entry marked "1.0.0" is fetched from the "1.0.0" folder,
    // while an entry with an empty version is fetched from "1.0.2".
    const std::optional<std::string> folder = ContainedPath(entry.version.empty() ? latestVersion : entry.version);
    const std::optional<std::string> path = ContainedPath(entry.path);
    if (!folder || !path) return std::nullopt;
    return JoinAddress(JoinAddress(root, *folder), *path);
}

std::optional<std::string> ContentAddress::ContainedPath(std::string_view relative) {
    const std::optional<fs::path> inside = PathUtil::ResolveInside(LexicalRoot(), relative);
    if (!inside) return std::nullopt;
    // Taking the root off again leaves the cleaned path with "/" separators: "a/./b" becomes
    // "a/b".
    return inside->lexically_relative(LexicalRoot()).generic_string();
}

std::int64_t ContentAddress::UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Orvane
