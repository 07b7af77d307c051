/*
 * Translates asset kinds to and from their index names, derives an asset's name from its path, and
 * sends the freeing of an asset to whichever owner holds it.
 */
#include "engine/assets/Asset.h"

#include <array>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRegistry.h"

namespace Engine {
namespace {

// The size must match the rows: a spare slot would pair an empty name with TextAsset, so
// ParseAssetKind would accept "".
constexpr std::array<std::pair<AssetKind, std::string_view>, 8> kKindNames{{
    {AssetKind::TextAsset, "text"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::SoundClip, "sound"},
    {AssetKind::ObjectTemplate, "template"},
    {AssetKind::Scene, "scene"},
    {AssetKind::SkeletonData, "skeleton"},
    {AssetKind::BundleManifest, "manifest"},
}};

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return name;
    return "unknown";
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
    for (const auto& [k, n] : kKindNames)
        if (n == name) return k;
    return std::nullopt;
}

std::string AssetNameFromPath(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    // A dot in first place is kept, so ".config" stays whole, while "gamemain.lua.bytes" becomes
    // "gamemain.lua".
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

Asset::Asset(AssetKind kind, std::string path) : Object(AssetNameFromPath(path)), kind_(kind), path_(std::move(path)) {}

Asset::~Asset() = default;

bool Asset::ReleaseFromOwner() {
    if (bundle_ != nullptr) {
        // The bundle destroys this object here, so no member may be touched afterwards.
        bundle_->FreeAsset(*this);
        return true;
    }
    if (registry_ != nullptr) {
        registry_->FreeLooseAsset(*this);
        return true;
    }
    return false;
}

}  // namespace Engine
