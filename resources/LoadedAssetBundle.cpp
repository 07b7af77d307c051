/*
 * Holds a bundle for a list of requester names. A fetch puts its requester on the list before it
 * loads from the handle, and the removal that leaves the list empty unloads the bundle. The list
 * works as a set, not a count, so one removal undoes however many fetches were made under that
 * name.
 */
#include "resources/LoadedAssetBundle.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace Orvane {

LoadedAssetBundle::LoadedAssetBundle(std::string name, Engine::AssetBundle* bundle, std::string requesterName)
    : assetBundle(bundle), requesterNameList{std::move(requesterName)}, abName(std::move(name)) {}

Engine::AssetBundle* LoadedAssetBundle::AddRequesterForFetch(const std::string& requesterName) {
    // Fetches by "A", "A" and "B" leave the list as A, B.
    if (std::find(requesterNameList.begin(), requesterNameList.end(), requesterName) == requesterNameList.end())
        requesterNameList.push_back(requesterName);
    return assetBundle.Get();
}

Engine::Asset* LoadedAssetBundle::GetAsset(const std::string& assetName, Engine::AssetKind kind,
                                           const std::string& requesterName) {
    Engine::AssetBundle* bundle = AddRequesterForFetch(requesterName);
    if (!bundle) return nullptr;
    Engine::Asset* asset = bundle->LoadAsset(assetName, kind);
    if (!asset) ReportMissingAsset(*bundle, assetName);
    return asset;
}

void LoadedAssetBundle::ReportMissingAsset(const Engine::AssetBundle& bundle, const std::string& assetName) {
    std::string listing = "{\n";
    for (const std::string& name : bundle.GetAllAssetNames()) {
        listing += name;
        listing += '\n';
    }
    listing += '}';
    Engine::Log::Error(bundle.bundleName() + "加载资源" + assetName + "失败  里面的资源有" + listing);
}

bool LoadedAssetBundle::RemoveRequesterName(const std::string& requesterName) {
    const auto it = std::find(requesterNameList.begin(), requesterNameList.end(), requesterName);
    if (it != requesterNameList.end()) requesterNameList.erase(it);
    // An unlisted name reaches this test too, so a call on an already empty list also unloads and
    // returns true.
    if (!requesterNameList.empty()) return false;
    if (Engine::AssetBundle* bundle = assetBundle.Get()) bundle->Unload(true);
    return true;
}

}  // namespace Orvane
