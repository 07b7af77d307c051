#pragma once
// The engine's record of asset bundles (Runtime::bundles()): it owns every open bundle,
// every asset that outlived its bundle (unloaded without its objects) or never had one
// (adopted), and the asynchronous loader's worker. A file is open at most once at a time:
// opening it again while it is open is refused with the error line
// "The AssetBundle '<path>' can't be loaded because another AssetBundle with the same files is already loaded."
// Files are the same when their canonical paths are. Destroying the registry (with the
// runtime) stops the worker and frees every bundle and asset. Main thread only.
//
// Callers normally use AssetBundle's static functions, which go to the current
// runtime's registry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleCreateRequest.h"

namespace Engine {

class AssetBundle;
class BundleLoadWorker;
struct BundleContents;

class AssetBundleRegistry {
public:
    AssetBundleRegistry();
    ~AssetBundleRegistry();
    AssetBundleRegistry(const AssetBundleRegistry&) = delete;
    AssetBundleRegistry& operator=(const AssetBundleRegistry&) = delete;

    AssetBundle* OpenFile(const std::string& path);
    AssetBundle* OpenMemory(std::vector<std::uint8_t> bytes, const std::string& label);
    std::shared_ptr<AssetBundleCreateRequest> OpenFileAsync(const std::string& path);

    /// Closes `bundle` (see AssetBundle::Unload); it is freed before this returns.
    void Unload(AssetBundle& bundle, bool unloadAllObjects);
    void UnloadAll(bool unloadAllObjects);
    /// Open bundles in the order they were opened.
    std::vector<AssetBundle*> bundles() const;
    /// The open bundle of `path`, or null.
    AssetBundle* FindOpen(const std::string& path) const;

    /// Takes ownership of an asset that belongs to no bundle (an image fetched by URL, say);
    /// Destroy(asset) frees it.
    template <class T>
    T* Adopt(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        AddLoose(std::unique_ptr<Asset>(std::move(asset)));
        return raw;
    }
    /// Assets owned here rather than by a bundle.
    std::size_t looseAssetCount() const noexcept { return loose_.size(); }
    /// Frees every asset owned here.
    void DestroyLooseAssets();

    // ---- for AssetBundle, Asset and AssetBundleCreateRequest ----------------------------
    void AddLoose(std::unique_ptr<Asset> asset);
    void FreeLooseAsset(Asset& asset);
    /// Turns a finished asynchronous open into a bundle (null when the file is open already).
    AssetBundle* Register(std::unique_ptr<BundleContents> contents, const std::string& path);

private:
    struct OpenBundle {
        std::string key;  // canonical path; "" for a memory bundle
        std::unique_ptr<AssetBundle> bundle;
    };

    bool RefuseIfOpen(const std::string& path, const std::string& key) const;

    std::vector<OpenBundle> open_;
    std::unordered_map<const Asset*, std::unique_ptr<Asset>> loose_;
    std::unique_ptr<BundleLoadWorker> worker_;
    std::shared_ptr<int> alive_;  // requests hold a weak_ptr to tell that the registry is gone
};

}  // namespace Engine
