#pragma once
// Addresses on the content server.
//
// The platform root is the configured base address followed directly by "/version/" and
// the platform's folder name (PathUtil::GetPlatformName, e.g. "Android"). Below it, "/"
// joins the parts (none is added when the left part already ends with one):
//
//   version list          root + "/version.txt?time=" + Unix seconds
//   manifest of version   root / version / "versions.csv" + "?time = " + Unix seconds
//   its signature         root / version / "versions.csv.sig" + "?time=" + Unix seconds
//   content file          root / (entry version, or the latest version when empty) / path
//
// The time parameter only defeats caches. The manifest's parameter carries two spaces,
// which go on the wire percent-encoded ("?time%20=%20"), as a request line cannot hold
// a space. Versions and paths come from the server's own lists, so they are accepted only
// as relative paths that stay below the root (no "..", no absolute path, no NUL; "."
// steps are dropped) and are percent-encoded except for unreserved characters and "/",
// so that they cannot add a query or a fragment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boot/VersionFileInfo.h"

namespace Orvane {

class ContentAddress {
public:
    ContentAddress() = delete;

    /// `remoteUrl` + "/version/" + `platformName`.
    static std::string PlatformRoot(std::string_view remoteUrl, std::string_view platformName);
    /// PlatformRoot for the running platform ("" as the folder name where it has none).
    static std::string PlatformRoot(std::string_view remoteUrl);

    /// The version list's address.
    static std::string VersionList(std::string_view root, std::int64_t unixSeconds);
    /// The manifest of `version`; none when the version is not a contained relative path.
    static std::optional<std::string> Manifest(std::string_view root, std::string_view version,
                                               std::int64_t unixSeconds);
    /// The signature file beside the manifest of `version` (root / version /
    /// "versions.csv.sig?time=" + Unix seconds); none as for Manifest.
    static std::optional<std::string> ManifestSignature(std::string_view root, std::string_view version,
                                                        std::int64_t unixSeconds);
    /// A content file of `entry`; none when its folder or path is not contained.
    static std::optional<std::string> File(std::string_view root, const VersionFileInfo& entry,
                                           std::string_view latestVersion);

    /// `relative` with "." steps dropped, when it stays below a root; otherwise none.
    static std::optional<std::string> ContainedPath(std::string_view relative);

    /// The current Unix time in whole seconds.
    static std::int64_t UnixSeconds();
};

}  // namespace Orvane
