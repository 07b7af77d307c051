/*
 * Writes a built bundle as a zip file with a JSON index, and holds the kind names and name
 * matching that go with it. WriteBundleFile first rejects clashing entry names, then makes the
 * folder, adds the text from BundleIndexJson as the first entry and adds the asset entries after
 * it. Index and entries are each sorted on their own, so for distinct paths the order of the
 * assets vector does not affect the output.
 */
#include "tools/pack/Bundle.h"

#include <algorithm>
#include <map>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/FileIo.h"
#include "tools/pack/PackError.h"
#include "tools/pack/ZipArchive.h"

namespace Orvane::Pack {
namespace {

// Serves the lookups in both directions, so a kind and its name cannot drift apart. A new
// AssetKind needs a row here; without one KindName falls back to "text" and the index would record
// the wrong kind.
constexpr std::pair<AssetKind, std::string_view> kKindNames[] = {
    {AssetKind::Text, "text"},         {AssetKind::Texture, "texture"}, {AssetKind::Sprite, "sprite"},
    {AssetKind::Sound, "sound"},       {AssetKind::Template, "template"}, {AssetKind::Scene, "scene"},
    {AssetKind::Skeleton, "skeleton"}, {AssetKind::Manifest, "manifest"},
};

constexpr std::string_view kIndexEntry = "bundle.json";

}  // namespace

std::string_view KindName(AssetKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return name;
    return "text";
}

std::optional<AssetKind> KindFromName(std::string_view name) {
    for (const auto& [k, n] : kKindNames)
        if (n == name) return k;
    return std::nullopt;
}

// Changes only the bytes A to Z and ignores the locale, so the result is the same on every machine
// and the bytes of multi-byte UTF-8 characters stay as they are.
std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// For "assets/ui/lobby/BG.png" both the full path and "bg" match, but "bg.png" does not. Only the
// last extension is dropped, so "a.b.png" is matched by "a.b".
bool AssetNameMatches(std::string_view name, std::string_view path) {
    const std::string lowerName = ToLower(name);
    const std::string lowerPath = ToLower(path);
    if (lowerName == lowerPath) return true;
    std::string_view file(lowerPath);
    if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // A dot at position 0 is not taken as an extension, so a file named ".cfg" keeps its whole
    // name instead of becoming empty.
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return lowerName == file;
}

std::string BundleIndexJson(const Bundle& bundle) {
    std::vector<const BundleAsset*> assets;
    for (const BundleAsset& asset : bundle.assets) assets.push_back(&asset);
    // Sorts pointers, which leaves the const bundle alone and avoids copying the assets' bytes.
    std::sort(assets.begin(), assets.end(), [](const BundleAsset* a, const BundleAsset* b) { return a->path < b->path; });

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("name");
    w.String(bundle.name.c_str(), static_cast<rapidjson::SizeType>(bundle.name.size()));
    w.Key("assets");
    w.StartArray();
    for (const BundleAsset* asset : assets) {
        w.StartObject();
        w.Key("path");
        w.String(asset->path.c_str(), static_cast<rapidjson::SizeType>(asset->path.size()));
        w.Key("kind");
        const std::string_view kind = KindName(asset->kind);
        // The length is passed because a string_view does not promise a terminating zero.
        w.String(kind.data(), static_cast<rapidjson::SizeType>(kind.size()));
        w.Key("entry");
        w.String(asset->entry.c_str(), static_cast<rapidjson::SizeType>(asset->entry.size()));
        if (asset->kind == AssetKind::Sprite) {
            w.Key("texture");
            w.String(asset->texture.c_str(), static_cast<rapidjson::SizeType>(asset->texture.size()));
            w.Key("rect");
            w.StartArray();
            for (int v : asset->rect) w.Int(v);
            w.EndArray();
            w.Key("pivot");
            w.StartArray();
            for (double v : asset->pivot) w.Double(v);
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void WriteBundleFile(const Bundle& bundle, const std::filesystem::path& file) {
    // Entry name -> asset; sprites share their atlas texture's entry and add none.
    std::map<std::string, const BundleAsset*> entries;
    for (const BundleAsset& asset : bundle.assets) {
        if (asset.kind == AssetKind::Sprite) continue;
        // emplace reports false when the name is already taken. The index name is refused as well,
        // because it is added separately below. This runs before anything is written to disk.
        if (asset.entry == kIndexEntry || !entries.emplace(asset.entry, &asset).second)
            throw PackError::In(file.string(), "two assets would share the entry " + asset.entry);
    }
    try {
        FileIo::EnsureParentDirectory(file);
    } catch (const std::exception& e) {
        // Rethrown as PackError so that the message names the bundle file.
        throw PackError::In(file.string(), std::string("cannot create its folder: ") + e.what());
    }
    ZipWriter zip(file);
    const std::string index = BundleIndexJson(bundle);
    zip.Add(std::string(kIndexEntry), std::vector<std::uint8_t>(index.begin(), index.end()), true);
    // The map iterates in key order, which gives the sorted entries.
    for (const auto& [entry, asset] : entries) zip.Add(entry, asset->bytes, asset->compress);
    zip.Close();
}

}  // namespace Orvane::Pack
