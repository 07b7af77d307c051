#pragma once
// One record of the asset bundle manager's registry: a loaded (or attempted) bundle and
// the names of the requesters that hold it.
//
// A record is made with its first requester; later requesters are added when they fetch
// an asset through the record. The bundle is unloaded, with every object loaded from it,
// when the last requester is removed. A record without a handle stands for a bundle
// whose file failed to open: its fetches return none without a log line.
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"

namespace Orvane {

class LoadedAssetBundle {
public:
    /// Stores the name and the handle (may be none); the requester list holds exactly
    /// `requesterName`.
    LoadedAssetBundle(std::string name, Engine::AssetBundle* bundle, std::string requesterName);

    /// The opened bundle; none when the file failed to open (and after unloading).
    Engine::Ref<Engine::AssetBundle> assetBundle;
    /// Requesters holding the bundle, each at most once, in the order they were added.
    std::vector<std::string> requesterNameList;
    /// The bundle name (the registry key).
    std::string abName;

    const std::string& AbName() const noexcept { return abName; }
    void SetAbName(std::string name) { abName = std::move(name); }

    /// Adds `requesterName` (unless already listed) and loads the named asset of type T.
    /// None without a log line when the record has no handle; none with an error line
    /// listing the bundle's contents when the asset is missing. The requester stays
    /// recorded either way.
    template <class T>
    T* GetAsset(const std::string& assetName, const std::string& requesterName) {
        Engine::AssetBundle* bundle = AddRequesterForFetch(requesterName);
        if (!bundle) return nullptr;
        T* asset = bundle->template LoadAsset<T>(assetName);
        if (!asset) ReportMissingAsset(*bundle, assetName);
        return asset;
    }
    /// The same for an asset kind chosen at run time.
    Engine::Asset* GetAsset(const std::string& assetName, Engine::AssetKind kind, const std::string& requesterName);

    /// The requester list itself (not a copy).
    std::vector<std::string>& GetRequestersName() noexcept { return requesterNameList; }
    const std::vector<std::string>& GetRequestersName() const noexcept { return requesterNameList; }

    /// Removes the requester when listed. When the list is then empty, unloads the bundle
    /// with every object loaded from it (when there is a handle) and returns true: the
    /// caller drops the record. False while requesters remain.
    bool RemoveRequesterName(const std::string& requesterName);

    /// The error line: bundle name + "加载资源" + asset + "失败  里面的资源有" + listing.
    static void ReportMissingAsset(const Engine::AssetBundle& bundle, const std::string& assetName);

private:
    /// Records the requester; the live handle, or null.
    Engine::AssetBundle* AddRequesterForFetch(const std::string& requesterName);
};

}  // namespace Orvane
