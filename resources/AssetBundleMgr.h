#pragma once
// The asset bundle manager: loads bundles from the bundle folder with their dependencies
// and keeps one registry record per bundle, listing the requesters that hold it.
//
//   AssetBundleMgr::LoadABPath = dataFolder;
//   AssetBundleMgr::Initialize();                                   // the build manifest
//   auto* s = AssetBundleMgr::GetAsset<Engine::Sprite>("ui/lobby", "btn_play", "Lobby");
//   ...
//   AssetBundleMgr::ReleaseRequester("Lobby");                      // unloads what it held
//
// Requester names are any strings naming an owner; a bundle stays loaded while at least
// one requester is recorded on it. Bundles load synchronously (the frame blocks while
// the file opens) or asynchronously (LoadAssetBundleSync: an engine request that the
// per-frame pump, Update(), watches to completion and then registers).
//
// Registry order: the registry is a std::map, so every walk over it (ReleaseRequester,
// Reset, the monitor) goes in bundle-name order.
//
// One open handle per bundle file. A synchronous load of a bundle whose asynchronous load
// is still in flight waits for that request to finish (the frame blocks anyway), takes
// its bundle and registers it with the synchronous caller as the first requester (the
// asynchronous caller's requester is not added, as for any load of a bundle registered
// first); the operation is finished there and then (its waiters see it done, with the
// same handle) and leaves the pump without registering anything.
//
// Dependency cycles in a manifest are cut: a bundle whose load is already under way
// further up the same dependency walk is not started again.
//
// Bundle names come from scripts: a name that is empty, absolute or holds a ".." step is
// refused with an error line and treated like a file that failed to open (a record
// without a handle is registered).
//
// All state is process-wide; everything runs on the main thread. Reset() empties the
// registry and unloads every bundle; in-flight loads survive it. DropPending() abandons
// the loads still in flight, so DropPending() followed by Reset() returns the manager to
// its starting state (tests start and end that way; the manifest then reads as unset).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/LoadedAssetBundle.h"

namespace Orvane {

class AssetBundleMgr {
public:
    AssetBundleMgr() = delete;

    /// Simulation switch; nothing sets it at run time. Other parts skip content update,
    /// requester releases and script bundles while it is set.
    static bool SimulateAssetBundleInEditor;
    /// The registry: bundle name -> record.
    static std::map<std::string, std::shared_ptr<LoadedAssetBundle>> m_LoadedAssetBundles;
    /// Asynchronous loads not yet finished, in start order.
    static std::vector<std::shared_ptr<AssetBundleLoadOperation>> m_InProgressOperations;
    /// Names of the bundles whose asynchronous load is in flight.
    static std::vector<std::string> m_DownloadingBundles;
    /// The build manifest; none before Initialize and after Reset.
    static Engine::Ref<Engine::BundleManifest> m_AssetBundleManifest;
    /// Folder holding the bundle files; "" until the boot sets it.
    static std::string LoadABPath;

    /// Opens the bundle "manifest" of the bundle folder and keeps its asset
    /// "assetbundlemanifest"; the manifest bundle is not entered in the registry. On
    /// failure the manifest stays as it was: unset on a first call, and the one already
    /// loaded on a repeated call (the engine refuses to open the open file again).
    static void Initialize();

    /// Synchronous load of `name` and its dependencies (dependencies first, in manifest
    /// order; those already registered are skipped and do not gain the requester).
    /// Registers `name` with `requesterName` whether or not its file opens, and returns
    /// the handle. None, and nothing loaded, when `name` is already registered; none with
    /// an error line when the manifest is unset.
    static Engine::AssetBundle* LoadAssetBundle(const std::string& name, const std::string& requesterName);
    /// LoadAssetBundle, result dropped: loads a bundle ahead of need.
    static void PreLeadAsset(const std::string& name, const std::string& requesterName);

    /// Starts asynchronous loads of the dependencies and of `name` itself; does not block.
    /// The operation of the main bundle, or none when `name` is already registered or in
    /// flight (the caller then need not wait). A missing manifest is reported by the
    /// dependency step and does not stop the main bundle's load.
    static std::shared_ptr<AssetBundleLoadOperation> LoadAssetBundleSync(const std::string& name,
                                                                         const std::string& requesterName);
    /// Starts asynchronous loads of every dependency of `name`, in manifest order; an error
    /// line and nothing started when the manifest is unset.
    static void LoadDependencies(const std::string& name, const std::string& requesterName);

    /// The record of `name`, or none.
    static std::shared_ptr<LoadedAssetBundle> GetLoadedAssetBundle(const std::string& name);
    /// Every dependency of `name` (transitive, manifest order); empty with the missing-manifest
    /// error line when the manifest is unset.
    static std::vector<std::string> GetDependcies(const std::string& name);

    /// Fetches an asset of type T: through the record when `bundle` is registered (which
    /// records the requester on it), otherwise through LoadAsset.
    template <class T>
    static T* GetAsset(const std::string& bundle, const std::string& asset, const std::string& requesterName) {
        if (const std::shared_ptr<LoadedAssetBundle> record = GetLoadedAssetBundle(bundle))
            return record->GetAsset<T>(asset, requesterName);
        return LoadAsset<T>(bundle, asset, requesterName);
    }
    /// The same for an asset kind chosen at run time.
    static Engine::Asset* GetAsset(const std::string& bundle, const std::string& asset, Engine::AssetKind kind,
                                   const std::string& requesterName);

    /// LoadAssetBundle, then the asset of type T from the returned handle; none when the
    /// bundle load returned none (already registered, missing manifest, unopened file). An
    /// asset the bundle lacks is logged as on every later look-up.
    template <class T>
    static T* LoadAsset(const std::string& bundle, const std::string& asset, const std::string& requesterName) {
        Engine::AssetBundle* handle = LoadAssetBundle(bundle, requesterName);
        T* found = handle ? handle->template LoadAsset<T>(asset) : nullptr;
        if (handle && !found) LoadedAssetBundle::ReportMissingAsset(*handle, asset);
        return found;
    }
    static Engine::Asset* LoadAsset(const std::string& bundle, const std::string& asset, Engine::AssetKind kind,
                                    const std::string& requesterName);

    /// The per-frame pump: steps every pending operation in list order and registers
    /// each one that has finished, in the same frame.
    static void Update();
    /// Registers a finished asynchronous load: `name` -> a new record with the operation's
    /// handle (none when the request failed) and requester. Does nothing for an operation
    /// that was already handed over.
    static void ProcessFinishedOperation(const std::shared_ptr<AssetBundleLoadOperation>& operation);

    /// Drops the requester from every record (registry order) and removes, after
    /// unloading them, the records left without requesters.
    static void ReleaseRequester(const std::string& requesterName);
    /// Releases every requester of every record, then unloads every bundle the engine
    /// holds (the manifest bundle included: Initialize must run again). In-flight loads
    /// are left as they are.
    static void Reset();
    /// Abandons every asynchronous load still in flight: empties m_InProgressOperations
    /// and m_DownloadingBundles. The dropped requests finish on their own and are
    /// discarded: nothing is registered, no bundle is opened from them, and their
    /// operations never get a handle.
    static void DropPending();

    /// The registry, for diagnostics.
    static const std::map<std::string, std::shared_ptr<LoadedAssetBundle>>& LoadedAssetBundles() noexcept {
        return m_LoadedAssetBundles;
    }

private:
    static Engine::AssetBundle* LoadAssetBundleWalk(const std::string& name, const std::string& requesterName,
                                                    std::vector<std::string>& walk);
    static std::shared_ptr<AssetBundleLoadOperation> LoadAssetBundleSyncWalk(const std::string& name,
                                                                             const std::string& requesterName,
                                                                             std::vector<std::string>& walk);
    static void LoadDependenciesWalk(const std::string& name, const std::string& requesterName,
                                     std::vector<std::string>& walk);
    /// Opens `name` synchronously, taking over its in-flight asynchronous load if there is one.
    static Engine::AssetBundle* OpenForSyncLoad(const std::string& name);
};

}  // namespace Orvane
