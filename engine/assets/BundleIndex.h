#pragma once
// The index of an asset bundle: the zip entry "bundle.json".
//
//   {"name": "ui/keno",
//    "assets": [
//      {"path": "assets/ui/keno/atlas.png", "kind": "texture", "entry": "atlas.png"},
//      {"path": "assets/ui/keno/keno_ball06.png", "kind": "sprite", "entry": "atlas.png",
//       "texture": "assets/ui/keno/atlas.png", "rect": [0, 0, 64, 64], "pivot": [0.5, 0.5]},
//      ...]}
//
// Every asset has a full path (unique, compared case-insensitively), a kind
// (engine/assets/Asset.h) and the zip entry holding its data. A sprite names the path of
// a texture asset of the same bundle, its rectangle in pixels ([x, y, w, h], y from the
// top row) and optionally its normalised pivot (default [0.5, 0.5]); its "entry" is
// usually the atlas file. Members not listed here are ignored. Engine internal.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

class BundleArchive;

struct BundleAssetEntry {
    std::string path;
    AssetKind kind = AssetKind::TextAsset;
    std::string entry;
    std::uint64_t entryIndex = 0;  // set by ResolveBundleEntries
    // sprite
    std::string texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
};

struct BundleIndex {
    static constexpr const char* kEntryName = "bundle.json";

    std::string name;
    std::vector<BundleAssetEntry> assets;
};

/// Parses bundle.json text; false with `error` set ("bundle.json: ...").
bool ParseBundleIndex(std::string_view json, BundleIndex& out, std::string& error);

/// Finds each asset's zip entry; false with "entry '<x>' named by asset '<y>' is missing".
bool ResolveBundleEntries(BundleIndex& index, const BundleArchive& archive, std::string& error);

/// ASCII lower case, for asset name matching.
std::string LowerAscii(std::string_view text);

}  // namespace Engine
