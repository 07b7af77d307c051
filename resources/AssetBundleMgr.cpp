/*
 * Keeps a process-wide registry of opened bundles and the requesters holding them, and opens
 * bundle files from one folder either at once or through requests that a per-frame pump finishes.
 * Both routes visit the manifest's dependencies before the bundle itself. A load that runs to its
 * end leaves a registry record even when the file failed to open, so the file is not tried again
 * until that record is removed. The routes meet in the in-flight list, where a synchronous load
 * takes over a pending request for the same bundle. LoadABPath must be set before Initialize, and
 * Initialize must succeed before a synchronous load; no lock guards this state.
 */
#include "resources/AssetBundleMgr.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/core/Log.h"

namespace Orvane {

bool AssetBundleMgr::SimulateAssetBundleInEditor = false;
std::map<std::string, std::shared_ptr<LoadedAssetBundle>> AssetBundleMgr::m_LoadedAssetBundles;
std::vector<std::shared_ptr<AssetBundleLoadOperation>> AssetBundleMgr::m_InProgressOperations;
// Changes in step with m_InProgressOperations: a name left behind here would make
// LoadAssetBundleSyncWalk refuse that bundle from then on.
std::vector<std::string> AssetBundleMgr::m_DownloadingBundles;
Engine::Ref<Engine::BundleManifest> AssetBundleMgr::m_AssetBundleManifest;
std::string AssetBundleMgr::LoadABPath;

namespace {

constexpr const char* kMissingManifest = "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";
constexpr const char* kManifestBundle = "manifest";
constexpr const char* kManifestAsset = "assetbundlemanifest";

/// The file of bundle `name` in `folder`; none when the name is empty, absolute or steps
/// out of the folder with "..".
std::optional<std::string> BundleFilePath(const std::string& folder, const std::string& name) {
    // An embedded NUL would cut the path short in a file API that takes C strings, so another file
    // than the one checked could be opened.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const std::filesystem::path relative(name);
    // Joining a path that has a root can discard the folder. On Windows "C:x" and "\x" are not
    // absolute, yet each has a root part, hence the two extra tests.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    // Compares whole path steps: "ui/../lobby" is refused although it stays inside the folder,
    // while "ui/a..b" passes.
    for (const std::filesystem::path& part : relative)
        if (part == "..") return std::nullopt;
    return (std::filesystem::path(folder) / relative).string();
}

void ReportRefusedName(const std::string& name) {
    Engine::Log::Error("AssetBundleMgr: refused bundle name outside the bundle folder: \"" + name + "\"");
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void EraseFirst(std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) names.erase(it);
}

}  // namespace

void AssetBundleMgr::Initialize() {
    const std::optional<std::string> path = BundleFilePath(LoadABPath, kManifestBundle);
    if (!path) return;
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(*path);
    if (!bundle) return;
    Engine::BundleManifest* manifest = bundle->LoadAsset<Engine::BundleManifest>(kManifestAsset);
    if (!manifest) {
        // Close it again so that a later Initialize can open the file.
        Engine::Log::Error(std::string("AssetBundleMgr: the bundle \"manifest\" holds no asset \"") + kManifestAsset +
                           "\"");
        bundle->Unload(true);
        return;
    }
    // The bundle stays open on this path, outside the registry, so ReleaseRequester never reaches
    // it and only the unload at the end of Reset closes it.
    m_AssetBundleManifest = manifest;
}

Engine::AssetBundle* AssetBundleMgr::LoadAssetBundle(const std::string& name, const std::string& requesterName) {
    std::vector<std::string> walk;
    return LoadAssetBundleWalk(name, requesterName, walk);
}

// `walk` holds the names from the first bundle down to the current one. If a needs b and b needs
// a, loading a visits b with walk [a, b]; the dependency a is then found in the walk and skipped,
// b is opened and registered, and a follows.
Engine::AssetBundle* AssetBundleMgr::LoadAssetBundleWalk(const std::string& name, const std::string& requesterName,
                                                         std::vector<std::string>& walk) {
    if (!m_AssetBundleManifest) {
        Engine::Log::Error(kMissingManifest);
        return nullptr;
    }
    // None also means "already registered" here, which is why GetAsset looks for the record before
    // it goes through a load.
    if (m_LoadedAssetBundles.contains(name) || Contains(walk, name)) return nullptr;

    walk.push_back(name);
    for (const std::string& dependency : m_AssetBundleManifest->GetAllDependencies(name))
        LoadAssetBundleWalk(dependency, requesterName, walk);
    walk.pop_back();

    Engine::AssetBundle* bundle = OpenForSyncLoad(name);
    m_LoadedAssetBundles[name] = std::make_shared<LoadedAssetBundle>(name, bundle, requesterName);
    return bundle;
}

Engine::AssetBundle* AssetBundleMgr::OpenForSyncLoad(const std::string& name) {
    const std::optional<std::string> path = BundleFilePath(LoadABPath, name);
    if (!path) {
        ReportRefusedName(name);
        return nullptr;
    }
    for (auto it = m_InProgressOperations.begin(); it != m_InProgressOperations.end(); ++it) {
        auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(it->get());
        if (!load || load->handedOver_ || load->AssetBundleName != name) continue;
        // The file is already being opened: take that handle instead of a second one.
        const std::shared_ptr<AssetBundleLoadOperation> keep = *it;
        // The erase invalidates `it` and may drop the list's last reference to the operation;
        // `keep` holds the object alive for the lines below, and the return ends the loop before
        // `it` is used again.
        m_InProgressOperations.erase(it);
        EraseFirst(m_DownloadingBundles, name);
        // Makes ProcessFinishedOperation ignore this operation, since the synchronous caller
        // registers the handle itself.
        load->handedOver_ = true;
        return load->WaitForCompletion();
    }
    return Engine::AssetBundle::LoadFromFile(*path);
}

void AssetBundleMgr::PreLeadAsset(const std::string& name, const std::string& requesterName) {
    LoadAssetBundle(name, requesterName);
}

std::shared_ptr<AssetBundleLoadOperation> AssetBundleMgr::LoadAssetBundleSync(const std::string& name,
                                                                              const std::string& requesterName) {
    std::vector<std::string> walk;
    return LoadAssetBundleSyncWalk(name, requesterName, walk);
}

std::shared_ptr<AssetBundleLoadOperation> AssetBundleMgr::LoadAssetBundleSyncWalk(const std::string& name,
                                                                                  const std::string& requesterName,
                                                                                  std::vector<std::string>& walk) {
    if (Contains(walk, name)) return nullptr;
    walk.push_back(name);
    // Runs before the check on `name` itself, unlike the synchronous walk: a dependency that is no
    // longer registered is started again even when `name` is still loaded.
    LoadDependenciesWalk(name, requesterName, walk);
    walk.pop_back();

    if (Contains(m_DownloadingBundles, name) || m_LoadedAssetBundles.contains(name)) return nullptr;

    const std::optional<std::string> path = BundleFilePath(LoadABPath, name);
    if (!path) {
        // Like a request that failed: registered without a handle, nothing to wait for.
        ReportRefusedName(name);
        m_LoadedAssetBundles[name] = std::make_shared<LoadedAssetBundle>(name, nullptr, requesterName);
        return nullptr;
    }
    auto operation = std::make_shared<AssetBundleLoadAssetOperation>(
        name, Engine::AssetBundle::LoadFromFileAsync(*path), requesterName);
    m_InProgressOperations.push_back(operation);
    m_DownloadingBundles.push_back(name);
    // Stands for this bundle alone; the operations of its dependencies are left to the pump.
    return operation;
}

void AssetBundleMgr::LoadDependencies(const std::string& name, const std::string& requesterName) {
    // Starting with `name` in the walk keeps a dependency cycle from starting `name` itself.
    std::vector<std::string> walk{name};
    LoadDependenciesWalk(name, requesterName, walk);
}

void AssetBundleMgr::LoadDependenciesWalk(const std::string& name, const std::string& requesterName,
                                          std::vector<std::string>& walk) {
    if (!m_AssetBundleManifest) {
        Engine::Log::Error(kMissingManifest);
        return;
    }
    for (const std::string& dependency : m_AssetBundleManifest->GetAllDependencies(name))
        LoadAssetBundleSyncWalk(dependency, requesterName, walk);
}

std::shared_ptr<LoadedAssetBundle> AssetBundleMgr::GetLoadedAssetBundle(const std::string& name) {
    const auto it = m_LoadedAssetBundles.find(name);
    return it == m_LoadedAssetBundles.end() ? nullptr : it->second;
}

std::vector<std::string> AssetBundleMgr::GetDependcies(const std::string& name) {
    if (!m_AssetBundleManifest) {
        Engine::Log::Error(kMissingManifest);
        return {};
    }
    return m_AssetBundleManifest->GetAllDependencies(name);
}

Engine::Asset* AssetBundleMgr::GetAsset(const std::string& bundle, const std::string& asset, Engine::AssetKind kind,
                                        const std::string& requesterName) {
    if (const std::shared_ptr<LoadedAssetBundle> record = GetLoadedAssetBundle(bundle))
        return record->GetAsset(asset, kind, requesterName);
    return LoadAsset(bundle, asset, kind, requesterName);
}

Engine::Asset* AssetBundleMgr::LoadAsset(const std::string& bundle, const std::string& asset, Engine::AssetKind kind,
                                         const std::string& requesterName) {
    Engine::AssetBundle* handle = LoadAssetBundle(bundle, requesterName);
    Engine::Asset* found = handle ? handle->LoadAsset(asset, kind) : nullptr;
    if (handle && !found) LoadedAssetBundle::ReportMissingAsset(*handle, asset);
    return found;
}

void AssetBundleMgr::Update() {
    std::size_t index = 0;
    while (index < m_InProgressOperations.size()) {
        const std::shared_ptr<AssetBundleLoadOperation> operation = m_InProgressOperations[index];
        if (operation->Update()) {
            ++index;
        } else {
            // The next operation moves into this slot, so `index` stays: in [a, b, c] with b
            // finished at 1, c moves to 1 and is stepped in the same frame. The local shared_ptr
            // keeps the erased operation alive for the call below.
            m_InProgressOperations.erase(m_InProgressOperations.begin() + static_cast<std::ptrdiff_t>(index));
            ProcessFinishedOperation(operation);
        }
    }
}

void AssetBundleMgr::ProcessFinishedOperation(const std::shared_ptr<AssetBundleLoadOperation>& operation) {
    auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(operation.get());
    if (!load || load->handedOver_ || !load->IsDone()) return;
    load->handedOver_ = true;
    // The pump's Update has taken the result already and this does nothing more; it matters when a
    // finished operation is passed in directly.
    load->TakeResult();
    EraseFirst(m_DownloadingBundles, load->AssetBundleName);

    // A new entry holds a null record until the last line fills it, and the registry walks
    // dereference records unchecked. For an existing entry the handles are compared first, because
    // unloading a shared one would close the bundle under the record in use.
    const auto [it, inserted] = m_LoadedAssetBundles.try_emplace(load->AssetBundleName);
    if (!inserted) {
        // Registered meanwhile: that record stays, and this load closes its own handle.
        if (load->assetBundle && load->assetBundle != it->second->assetBundle) load->assetBundle->Unload(true);
        return;
    }
    it->second = std::make_shared<LoadedAssetBundle>(load->AssetBundleName, load->assetBundle.Get(), load->RequesterName);
}

void AssetBundleMgr::ReleaseRequester(const std::string& requesterName) {
    // Names are collected first because erasing from the map inside the range-for would invalidate
    // its iterator.
    std::vector<std::string> emptied;
    for (const auto& [name, record] : m_LoadedAssetBundles)
        if (record->RemoveRequesterName(requesterName)) emptied.push_back(name);
    for (const std::string& name : emptied) m_LoadedAssetBundles.erase(name);
}

void AssetBundleMgr::Reset() {
    // Copied up front, since each release changes the requester lists and erases records. A
    // requester holding three bundles appears three times here.
    std::vector<std::string> requesters;
    for (const auto& [name, record] : m_LoadedAssetBundles)
        requesters.insert(requesters.end(), record->requesterNameList.begin(), record->requesterNameList.end());
    for (const std::string& requester : requesters) ReleaseRequester(requester);
    Engine::AssetBundle::UnloadAllAssetBundles(true);
}

void AssetBundleMgr::DropPending() {
    // The requests finish on the loader thread and are discarded with their operations;
    // no bundle object is ever made from them, so their files stay free to open.
    for (const std::shared_ptr<AssetBundleLoadOperation>& operation : m_InProgressOperations)
        if (auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(operation.get())) load->handedOver_ = true;
    // A waiter that still holds a dropped operation sees it done once its request finishes, but
    // with no handle. With both lists empty, the same bundle can be requested afresh.
    m_InProgressOperations.clear();
    m_DownloadingBundles.clear();
}

}  // namespace Orvane
