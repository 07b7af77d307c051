/*
 * Builds the folder names and addresses for content and checks relative paths before they are
 * joined to a root. The platform name feeds the asset folder name, which feeds the request
 * address. ResolveInside works in two stages: it first refuses bad paths by their text alone, then
 * compares real locations on disk.
 */
#include "boot/PathUtil.h"

#include <system_error>

#include "engine/platform/Application.h"

namespace Orvane {

namespace fs = std::filesystem;

std::string PathUtil::SavePath() {
    std::string folder = Engine::Application::persistentDataPath();
    // An empty folder stays empty; adding the slash would turn it into the file system root.
    if (!folder.empty() && !folder.ends_with('/')) folder += '/';
    return folder;
}

std::string PathUtil::LoadPath() { return SavePath(); }

std::optional<std::string> PathUtil::GetPlatformName() {
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::OSXPlayer: return "OSX";
        case Engine::RuntimePlatform::WindowsPlayer: return "StandaloneWindows64";
        case Engine::RuntimePlatform::IPhonePlayer: return "iOS";
        case Engine::RuntimePlatform::Android: return "Android";
        case Engine::RuntimePlatform::WebGLPlayer: return "WebGL";
        default: return std::nullopt;
    }
}

std::optional<std::string> PathUtil::GetAssetBundlesFolderName() {
    std::optional<std::string> name = GetPlatformName();
    // An empty optional is unequal to the text, so an unsupported platform passes through as none.
    if (name == "StandaloneWindows64") return "Windows";
    return name;
}

std::string PathUtil::UpdateRequestUrl() {
    return std::string(kDevelopmentContentUrl) + "/AssetBundles/" + GetAssetBundlesFolderName().value_or("");
}

std::optional<fs::path> PathUtil::ResolveInside(const fs::path& root, std::string_view relative) {
    if (root.empty() || relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path rel(relative);
    // On Windows "C:x" and "/x" are not absolute, yet joining them could discard the root, hence
    // the two extra tests.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;

    fs::path clean;
    for (const fs::path& part : rel) {
        // Refused even where the path would stay inside, as in "a/../b".
        if (part == "..") return std::nullopt;
        // A trailing slash yields an empty last component: "a/./b/" becomes a/b.
        if (part.empty() || part == ".") continue;
        clean /= part;
    }
    if (clean.empty()) return std::nullopt;
    fs::path joined = root / clean;

    // Folders that already exist may be symbolic links; the real location must still be
    // below the real root.
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    // Resolves the part that exists and keeps the rest, so a file not yet stored can be checked
    // too.
    const fs::path realJoined = fs::weakly_canonical(joined, ec);
    if (ec) return std::nullopt;
    auto r = realRoot.begin();
    auto j = realJoined.begin();
    // Compares whole components: /data/app2 is not below /data/app, although its text starts the
    // same way.
    for (; r != realRoot.end(); ++r, ++j) {
        if (r->empty() && std::next(r) == realRoot.end()) break;  // root written with a trailing '/'
        if (j == realJoined.end() || *r != *j) return std::nullopt;
    }
    if (j == realJoined.end()) return std::nullopt;  // the root itself
    return joined;
}

std::string PathUtil::FileUri(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The unsigned type keeps the table index in range for bytes above 127: 0xE4 becomes %E4, and
    // a space becomes %20.
    for (unsigned char c : absolute.generic_string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

}  // namespace Orvane
