#pragma once
// A bundle as the tool builds it, and its file: a zip archive holding the index entry
// "bundle.json" first and then every asset entry sorted by name.
//
// bundle.json:
//   {"name": "<bundle>", "assets": [{"path": "<lower-case asset path>", "kind": "<kind>",
//    "entry": "<zip entry>"}, ...]}
// sorted by path; a sprite adds "texture" (the atlas texture asset of the same bundle),
// "rect" [x, y, w, h] in pixels with x, y the top-left pixel of the rectangle (rows from
// the texture's top, the row order of the engine's textures), and "pivot" [x, y] (0..1,
// from the rectangle's bottom left); its "entry" is the atlas texture's entry.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Pack {

enum class AssetKind { Text, Texture, Sprite, Sound, Template, Scene, Skeleton, Manifest };

/// "text", "texture", "sprite", "sound", "template", "scene", "skeleton", "manifest".
std::string_view KindName(AssetKind kind);
std::optional<AssetKind> KindFromName(std::string_view name);

struct BundleAsset {
    std::string path;                 ///< lower-case asset path, e.g. "assets/ui/lobby/bg.png"
    AssetKind kind = AssetKind::Text;
    std::string entry;                ///< zip entry holding the bytes
    std::string source;               ///< source file it came from, for messages ("" if made)
    std::vector<std::uint8_t> bytes;  ///< the entry's bytes (empty for a sprite)
    bool compress = true;             ///< deflate the entry (already-compressed formats are stored)

    // Sprites only.
    std::string texture;
    std::array<int, 4> rect{};
    std::array<double, 2> pivot{0.5, 0.5};
};

struct Bundle {
    std::string name;
    std::vector<BundleAsset> assets;
    std::set<std::string> depends;    ///< direct dependencies
};

/// The index entry's text for a bundle.
std::string BundleIndexJson(const Bundle& bundle);
/// Writes the bundle file (creating its folder). Raises PackError on failure.
void WriteBundleFile(const Bundle& bundle, const std::filesystem::path& file);

/// Whether `name` (as a template reference gives it) names the asset at `path`: equal,
/// ignoring ASCII case, to the full path or to the file name without its last extension.
bool AssetNameMatches(std::string_view name, std::string_view path);

/// ASCII lower case.
std::string ToLower(std::string_view text);

}  // namespace Orvane::Pack
