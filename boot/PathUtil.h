#pragma once
// Where content lives: the data folder, the content-server folder name of the running
// platform, and the safe joining of content paths to a root folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Orvane {

class PathUtil {
public:
    PathUtil() = delete;

    /// Address of a local development content server, used only by UpdateRequestUrl.
    static constexpr std::string_view kDevelopmentContentUrl = "http://127.0.0.1:8000";

    /// The data folder followed by "/"; downloaded content is stored under it. "" when the
    /// runtime has no data folder.
    static std::string SavePath();
    static std::string LoadPath();

    /// The content-server folder of the running platform: "OSX", "StandaloneWindows64",
    /// "iOS", "Android" or "WebGL"; none for any other platform (desktop Linux).
    static std::optional<std::string> GetPlatformName();
    /// GetPlatformName, with "Windows" instead of "StandaloneWindows64".
    static std::optional<std::string> GetAssetBundlesFolderName();
    /// kDevelopmentContentUrl + "/AssetBundles/" + GetAssetBundlesFolderName(). Unused.
    static std::string UpdateRequestUrl();

    /// `root` joined with a content path taken from outside input (a manifest, the copy
    /// list). None when `root` is empty, or when the path is empty, absolute, holds a ".." component or a NUL
    /// character, names the root itself, or leads outside `root` through a symbolic link
    /// that already exists; otherwise `root` / the path with "." components removed.
    static std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root,
                                                               std::string_view relative);

    /// A "file://" URI for a local file (made absolute), for the engine's web request;
    /// characters other than unreserved ones and '/' are percent-encoded.
    static std::string FileUri(const std::filesystem::path& file);
};

}  // namespace Orvane
