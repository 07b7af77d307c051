/*
 * Turns the JSON text of a bundle's index into typed asset entries, then ties each entry to its
 * place in the archive. Parsing checks one asset at a time and stops at the first problem, so a
 * single bad asset rejects the whole index. Resolving must come second, since it looks up the
 * entry names that parsing stored. The lower-casing helper gives the key by which two asset paths
 * count as the same.
 */
#include "engine/assets/BundleIndex.h"

#include <cmath>
#include <unordered_set>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleLimits.h"
#include "engine/assets/JsonText.h"

namespace Engine {
namespace {

using JsonValue = rapidjson::Value;

// A missing member and one of another type both return false, with `out` untouched. Copying by
// length keeps any NUL character inside the string.
bool StringMember(const JsonValue& object, const char* key, std::string& out) {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

/// An array of exactly `n` finite numbers.
bool NumberArray(const JsonValue& v, std::size_t n, float* out) {
    if (!v.IsArray() || v.Size() != n) return false;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        if (!v[i].IsNumber()) return false;
        const double d = v[i].GetDouble();
        // The 1e9 bound keeps the narrowing to float in range. A failure here can leave earlier
        // elements of `out` written, so callers must not use the array after false.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ParseSprite(const JsonValue& a, BundleAssetEntry& e, std::string& problem) {
    if (!StringMember(a, "texture", e.texture) || e.texture.empty()) {
        problem = "'texture' must be the path of a texture asset";
        return false;
    }
    const auto rect = a.FindMember("rect");
    float r[4];
    if (rect == a.MemberEnd() || !NumberArray(rect->value, 4, r)) {
        problem = "'rect' must be an array of 4 numbers";
        return false;
    }
    e.rect = Rect(r[0], r[1], r[2], r[3]);
    const auto pivot = a.FindMember("pivot");
    // An absent pivot keeps the entry's default, but one that is present and malformed rejects the
    // sprite.
    if (pivot != a.MemberEnd()) {
        float p[2];
        if (!NumberArray(pivot->value, 2, p)) {
            problem = "'pivot' must be an array of 2 numbers";
            return false;
        }
        e.pivot = Vector2(p[0], p[1]);
    }
    return true;
}

}  // namespace

// Changes only the bytes A to Z, whatever the locale, so UTF-8 sequences pass through intact:
// "Keno_Ball06" becomes "keno_ball06".
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ParseBundleIndex(std::string_view json, BundleIndex& out, std::string& error) {
    rapidjson::Document doc;
    if (!ParseJsonText(json, doc, "bundle.json", error)) return false;
    const JsonValue& root = doc;
    if (!root.IsObject()) {
        error = "bundle.json: must be an object";
        return false;
    }
    // Filled locally and moved to `out` at the end, so a failed parse leaves the caller's index as
    // it was.
    BundleIndex index;
    if (!StringMember(root, "name", index.name) || index.name.empty()) {
        error = "bundle.json: 'name' must be a non-empty string";
        return false;
    }
    const auto assets = root.FindMember("assets");
    if (assets == root.MemberEnd() || !assets->value.IsArray()) {
        error = "bundle.json: 'assets' must be an array";
        return false;
    }
    const JsonValue& list = assets->value;
    // Checked before the reserve below, which allocates in proportion to this count.
    if (list.Size() > BundleLimits::kMaxAssets) {
        error = "bundle.json: too many assets (" + std::to_string(list.Size()) + ")";
        return false;
    }
    index.assets.reserve(list.Size());
    std::unordered_set<std::string> paths;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const JsonValue& a = list[i];
        // Zero-based position, used in messages until the asset's path is known.
        const std::string where = "bundle.json: asset " + std::to_string(i);
        if (!a.IsObject()) {
            error = where + " must be an object";
            return false;
        }
        BundleAssetEntry e;
        if (!StringMember(a, "path", e.path) || e.path.empty()) {
            error = where + ": 'path' must be a non-empty string";
            return false;
        }
        const std::string named = "bundle.json: asset '" + e.path + "'";
        std::string kindName;
        if (!StringMember(a, "kind", kindName)) {
            error = named + ": 'kind' must be a string";
            return false;
        }
        const auto kind = ParseAssetKind(kindName);
        if (!kind) {
            error = named + ": unknown kind '" + kindName + "'";
            return false;
        }
        e.kind = *kind;
        if (!StringMember(a, "entry", e.entry) || e.entry.empty()) {
            error = named + ": 'entry' must be a non-empty string";
            return false;
        }
        std::string problem;
        if (e.kind == AssetKind::Sprite && !ParseSprite(a, e, problem)) {
            error = named + ": " + problem;
            return false;
        }
        // "UI/A.png" after "ui/a.png" fails here, as both give the same key; the stored path keeps
        // its own case.
        if (!paths.insert(LowerAscii(e.path)).second) {
            error = named + " is listed twice";
            return false;
        }
        index.assets.push_back(std::move(e));
    }
    out = std::move(index);
    return true;
}

// Several assets may name one entry, as a sprite and its atlas do, and then get the same index. On
// failure the assets before the missing one are already resolved.
bool ResolveBundleEntries(BundleIndex& index, const BundleArchive& archive, std::string& error) {
    for (auto& a : index.assets) {
        const auto found = archive.Find(a.entry);
        if (!found) {
            error = "entry '" + a.entry + "' named by asset '" + a.path + "' is missing";
            return false;
        }
        a.entryIndex = *found;
    }
    return true;
}

}  // namespace Engine
