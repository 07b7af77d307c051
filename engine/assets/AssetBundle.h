#pragma once
// An asset bundle: a zip archive of assets with an index (engine/assets/BundleIndex.h
// describes the "bundle.json" entry), opened from a file synchronously or on the
// loader's worker thread.
//
//   AssetBundle* b = AssetBundle::LoadFromFile(dataFolder + "/ui/keno");
//   if (b) {
//       Ref<Sprite> ball = b->LoadAsset<Sprite>("keno_ball06");
//       ...
//       b->Unload(true);               // frees the bundle and every asset loaded from it
//   }
//
//   auto req = AssetBundle::LoadFromFileAsync(path);
//   co_await req;                      // or poll req->IsDone() / req->progress() each frame
//   AssetBundle* b = req->assetBundle();
//
// Asset names match case-insensitively by full path ("assets/ui/keno/keno_ball06.png")
// or by file name without its last extension ("keno_ball06"). An asset is decoded on its
// first load; later loads return the same object until it is freed. Opening fails as a
// whole (null and one error line naming the file) for a file that is not a zip archive,
// has no or a malformed bundle.json, or lacks an entry the index names; a damaged asset
// (bad image, bad sound, bad manifest JSON) fails only its own load, with one error line
// naming the bundle, the asset and the problem. One file is open at most once at a time.
//
// The engine's bundle registry (Runtime::bundles()) owns every open bundle; callers hold
// the pointer only while the bundle is open, or a Ref. The static functions use the
// current runtime (InvalidOperationError without one). Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/core/Object.h"

namespace Engine {

struct BundleContents;

class AssetBundle final : public Object {
public:
    /// Opens the bundle file at `path` now; null (and one error line) when it cannot be opened
    /// or is already open.
    static AssetBundle* LoadFromFile(const std::string& path);
    /// Opens a bundle held in memory (a download, a test); null and one error line naming
    /// `label` on failure.
    static AssetBundle* LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& label = "<memory>");
    /// Starts opening the file on the loader's worker thread; never null.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    /// Unloads every open bundle (see Unload).
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    /// Every open bundle, in the order they were opened.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

    ~AssetBundle() override;

    /// The bundle's own name, from its index ("ui/keno").
    const std::string& bundleName() const noexcept;
    /// The file it was opened from ("" for a memory bundle).
    const std::string& filePath() const noexcept { return filePath_; }

    /// Full paths of every asset, in index order.
    std::vector<std::string> GetAllAssetNames() const;
    /// Whether some asset matches `name`.
    bool Contains(const std::string& name) const;

    /// The asset of `kind` matching `name`, decoded on first load; null when none matches
    /// (no log line) or when it cannot be decoded (one error line).
    Asset* LoadAsset(const std::string& name, AssetKind kind);
    /// The first asset matching `name`, whatever its kind.
    Asset* LoadAsset(const std::string& name);
    template <class T>
    T* LoadAsset(const std::string& name) {
        return static_cast<T*>(LoadAsset(name, KindOf<T>()));
    }

    /// Closes the bundle and frees this object (its Refs read null). With
    /// `unloadAllLoadedObjects` every asset loaded from it is freed too; without, they stay
    /// alive, owned by the registry, and their bundle() reads null.
    void Unload(bool unloadAllLoadedObjects);

    /// Destroy(bundle) unloads it, keeping its loaded assets.
    bool ReleaseFromOwner() override;

    /// Made by the registry only.
    AssetBundle(AssetBundleRegistry& registry, std::unique_ptr<BundleContents> contents, std::string filePath);

private:
    friend class Asset;
    friend class AssetBundleRegistry;

    /// Indices of the assets matching `name` (full path first, then short name).
    std::vector<std::size_t> Match(const std::string& name) const;
    /// Asset `index`, loaded or decoded now; null with `error` set (nothing logged).
    Asset* Load(std::size_t index, std::string& error);
    /// Load() that logs a failure.
    Asset* LoadLogged(std::size_t index);
    std::unique_ptr<Asset> Decode(std::size_t index, std::string& error);
    /// Called by Asset::ReleaseFromOwner.
    void FreeAsset(Asset& asset);
    /// Hands every loaded asset to the registry (unload without objects) or frees them.
    void ReleaseAssets(bool freeThem);

    AssetBundleRegistry& registry_;
    std::unique_ptr<BundleContents> contents_;
    std::string filePath_;
    std::vector<std::unique_ptr<Asset>> loaded_;  // by index entry; null until loaded
    std::unordered_map<std::string, std::vector<std::size_t>> byPath_;   // lower-case full path
    std::unordered_map<std::string, std::vector<std::size_t>> byShort_;  // lower-case short name
};

}  // namespace Engine
