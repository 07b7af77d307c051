/*
 * Serves assets out of one opened bundle, decoding each on first request. A name is lower-cased
 * and looked up in two maps that give positions in the index; the same position selects the slot
 * in loaded_ that owns the decoded object. Load fills a slot through Decode, and Decode calls back
 * into Load when a sprite needs its texture. Opening and closing go through the registry, which
 * owns the bundle itself.
 */
#include "engine/assets/AssetBundle.h"

#include <sstream>

#include "engine/assets/AssetBundleRegistry.h"
#include "engine/assets/BundleLimits.h"
#include "engine/assets/BundleReader.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/assets/SoundDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {
namespace {

// The span borrows the string's storage, so the string must outlive it and stay unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Streaming prints a whole number such as 64 without the trailing zeros that std::to_string gives
// a float.
std::string RectText(const Rect& r) {
    std::ostringstream out;
    out << '[' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ']';
    return out.str();
}

}  // namespace

// ---- static entry points ---------------------------------------------------------------

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) { return Runtime::Current().bundles().OpenFile(path); }

AssetBundle* AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& label) {
    return Runtime::Current().bundles().OpenMemory(std::move(bytes), label);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return Runtime::Current().bundles().OpenFileAsync(path);
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    Runtime::Current().bundles().UnloadAll(unloadAllObjects);
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() { return Runtime::Current().bundles().bundles(); }

// ---- the bundle ------------------------------------------------------------------------

AssetBundle::AssetBundle(AssetBundleRegistry& registry, std::unique_ptr<BundleContents> contents, std::string filePath)
    : Object(contents->index.name), registry_(registry), contents_(std::move(contents)), filePath_(std::move(filePath)) {
    const auto& assets = contents_->index.assets;
    // One empty slot per index entry; the vector is never resized later, so an index position
    // stays valid as a slot number.
    loaded_.resize(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Keys hold lists because names can collide: "ui/ball.png" and "fx/Ball.json" both have
        // the short name "ball". Positions go in ascending, so the earlier index entry wins a tie.
        byPath_[LowerAscii(assets[i].path)].push_back(i);
        byShort_[LowerAscii(AssetNameFromPath(assets[i].path))].push_back(i);
    }
}

// Defined here because destroying contents_ needs the complete BundleContents, which the header
// only forward-declares.
AssetBundle::~AssetBundle() = default;

const std::string& AssetBundle::bundleName() const noexcept { return contents_->index.name; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(contents_->index.assets.size());
    for (const auto& a : contents_->index.assets) names.push_back(a.path);
    return names;
}

// A path with no folder and no extension, such as "readme", is its own short name and so appears
// twice in the result. Callers stop at the first suitable position, so the repeat has no effect on
// them.
std::vector<std::size_t> AssetBundle::Match(const std::string& name) const {
    const std::string key = LowerAscii(name);
    std::vector<std::size_t> out;
    if (const auto it = byPath_.find(key); it != byPath_.end()) out = it->second;
    if (const auto it = byShort_.find(key); it != byShort_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
}

bool AssetBundle::Contains(const std::string& name) const { return !Match(name).empty(); }

Asset* AssetBundle::LoadAsset(const std::string& name, AssetKind kind) {
    // Only the first match of the right kind is tried; if it fails to decode, later matches are
    // not used instead.
    for (const std::size_t i : Match(name))
        if (contents_->index.assets[i].kind == kind) return LoadLogged(i);
    return nullptr;
}

Asset* AssetBundle::LoadAsset(const std::string& name) {
    const auto found = Match(name);
    return found.empty() ? nullptr : LoadLogged(found.front());
}

Asset* AssetBundle::LoadLogged(std::size_t index) {
    std::string error;
    Asset* asset = Load(index, error);
    if (asset == nullptr)
        Log::Error("AssetBundle '" + bundleName() + "': cannot load asset '" + contents_->index.assets[index].path +
                   "': " + error);
    return asset;
}

// A failure leaves the slot empty, so the next request decodes again and may log again.
Asset* AssetBundle::Load(std::size_t index, std::string& error) {
    if (loaded_[index]) return loaded_[index].get();
    std::unique_ptr<Asset> asset = Decode(index, error);
    if (!asset) return nullptr;
    // This back pointer is what lets Asset::ReleaseFromOwner find its way to FreeAsset.
    asset->bundle_ = this;
    loaded_[index] = std::move(asset);
    return loaded_[index].get();
}

std::unique_ptr<Asset> AssetBundle::Decode(std::size_t index, std::string& error) {
    const BundleAssetEntry& e = contents_->index.assets[index];
    if (e.kind == AssetKind::Sprite) {
        // A sprite is a view of its atlas texture, which loads (once) with it.
        Texture2D* texture = nullptr;
        // Matches of other kinds are skipped because a sprite and its texture can share a short
        // name. The recursion is one level deep, since only Texture entries are loaded from here.
        for (const std::size_t t : Match(e.texture)) {
            if (contents_->index.assets[t].kind != AssetKind::Texture) continue;
            std::string textureError;
            // Load is used rather than LoadLogged so that a bad texture yields one error line, the
            // sprite's, with the texture's problem inside it.
            texture = static_cast<Texture2D*>(Load(t, textureError));
            if (texture == nullptr) {
                error = "its texture '" + e.texture + "' cannot be loaded: " + textureError;
                return nullptr;
            }
            break;
        }
        if (texture == nullptr) {
            error = "its texture '" + e.texture + "' is not a texture of this bundle";
            return nullptr;
        }
        const Rect& r = e.rect;
        // The far edges may touch the border: in a texture 256 wide, x 200 with width 56 ends at
        // 256 and passes, while width 57 is refused. Empty rectangles are refused too.
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > static_cast<float>(texture->width()) ||
            r.y + r.height > static_cast<float>(texture->height())) {
            error = "rect " + RectText(r) + " lies outside its texture (" + std::to_string(texture->width()) + "x" +
                    std::to_string(texture->height()) + ")";
            return nullptr;
        }
        // The sprite holds a Ref, not ownership, so the texture can be freed before it and then
        // reads null.
        return std::make_unique<Sprite>(e.path, Ref<Texture2D>(texture), r, e.pivot);
    }

    std::string bytes;
    // The size limit applies to every kind that has bytes of its own; sprites returned earlier and
    // read no entry.
    if (!contents_->archive->Read(e.entryIndex, bytes, BundleLimits::kMaxEntryBytes, error)) return nullptr;
    switch (e.kind) {
        case AssetKind::TextAsset: return std::make_unique<TextAsset>(e.path, std::move(bytes));
        case AssetKind::ObjectTemplate: return std::make_unique<ObjectTemplate>(e.path, std::move(bytes));
        case AssetKind::Scene: return std::make_unique<SceneAsset>(e.path, std::move(bytes));
        case AssetKind::SkeletonData: return std::make_unique<SkeletonData>(e.path, std::move(bytes));
        // Parse sets the error itself when the JSON is malformed, and its null result passes
        // straight through.
        case AssetKind::BundleManifest: return BundleManifest::Parse(e.path, bytes, error);
        case AssetKind::Texture: {
            DecodedImage image;
            if (!DecodeImage(AsBytes(bytes), image, error)) return nullptr;
            return std::make_unique<Texture2D>(e.path, image.width, image.height, std::move(image.rgba));
        }
        case AssetKind::SoundClip: {
            DecodedSound sound;
            if (!DecodeSound(AsBytes(bytes), sound, error)) return nullptr;
            return std::make_unique<SoundClip>(e.path, sound.channels, sound.frequency, std::move(sound.pcm));
        }
        case AssetKind::Sprite: break;  // handled above
    }
    error = "unknown asset kind";
    return nullptr;
}

void AssetBundle::FreeAsset(Asset& asset) {
    for (auto& slot : loaded_)
        if (slot.get() == &asset) {
            // Moving the asset out empties the slot before the destructor runs, so nothing can
            // find the dying object through loaded_. A later load of the same name decodes a new
            // object.
            std::unique_ptr<Asset> owned = std::move(slot);
            owned.reset();
            return;
        }
}

void AssetBundle::ReleaseAssets(bool freeThem) {
    for (auto& slot : loaded_) {
        // Entries that were never loaded, or were freed singly, have nothing to release.
        if (!slot) continue;
        if (freeThem) slot.reset();
        else registry_.AddLoose(std::move(slot));
    }
}

// The registry owns this bundle, so it does the closing; this object is gone when the call
// returns.
void AssetBundle::Unload(bool unloadAllLoadedObjects) { registry_.Unload(*this, unloadAllLoadedObjects); }

bool AssetBundle::ReleaseFromOwner() {
    // Passing false keeps the loaded assets alive. Only a constant is returned after this, as the
    // bundle no longer exists.
    Unload(false);
    return true;
}

}  // namespace Engine
