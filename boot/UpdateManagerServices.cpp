// The update manager's creation handler, sub-game downloaders and script services.
#include <filesystem>
#include <system_error>
#include <utility>

#include "boot/GloablVersionTool.h"
#include "boot/IGameLaunch.h"
#include "boot/PathUtil.h"
#include "boot/UpdateManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/Instantiate.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"

namespace Orvane {
namespace {
namespace fs = std::filesystem;
using Engine::Log;
}  // namespace

// ---- creation and frame callbacks -----------------------------------------------------------

void UpdateManager::Awake() {
    // Called for its side effect: it fills gameLaunch when that is unset and the parent carries a
    // boot component.
    FindGameLaunch();
    // The script host reads the game parameter when it starts the scripts.
    LuaManager::gameParamProvider = [] { return UpdateManager::Instance()->GameParam; };
}

// Looks in gameLaunch first, then among the behaviours on the parent object itself, where the
// first one implementing IGameLaunch wins. Null means there is no parent or no such behaviour.
IGameLaunch* UpdateManager::FindGameLaunch() {
    if (auto* launch = dynamic_cast<IGameLaunch*>(gameLaunch.Get())) return launch;
    const Engine::Transform* parent = transform()->parent();
    if (parent == nullptr) return nullptr;
    for (Engine::Behaviour* behaviour : parent->sceneObject()->GetComponents<Engine::Behaviour>()) {
        if (auto* launch = dynamic_cast<IGameLaunch*>(behaviour)) {
            // Only an empty slot is filled. A gameLaunch that is set but does not implement
            // IGameLaunch stays, so the search then runs again on each call.
            if (!gameLaunch) gameLaunch = behaviour;
            return launch;
        }
    }
    return nullptr;
}

void UpdateManager::FixedUpdate() {
    // Runs a copy, so a step that replaces or clears fixedUpdateCallBack does not destroy the
    // function being executed.
    if (Callback step = fixedUpdateCallBack) step();
}

// ---- sub-games ------------------------------------------------------------------------------

DownLoadGame* UpdateManager::Register(const std::string& name, const DownLoadGame::NeedDownLoadCallback& receiver) {
    const auto found = downLoadDict.find(name);
    // A live downloader is returned as it is: `receiver` is ignored and the one given at
    // registration stays. An entry whose object is gone falls through and gets a new downloader.
    if (found != downLoadDict.end() && found->second) return found->second.Get();

    DownLoadGame* game = nullptr;
    // A template clone needs the type's reflected description; without it a fresh object serves.
    const Engine::TypeInfo* type = Engine::Registry::Instance().Find<DownLoadGame>();
    if (DownLoadGame* tem = downLoadGameTem.Get(); tem && type && type->AddComponentFactory())
        game = Engine::Instantiate(*tem, transform());
    if (game == nullptr)
        game = Engine::SceneObject::Create(name, transform())->AddComponent<DownLoadGame>();
    game->Init(name, receiver);
    game->SetContext(MakeDownloadContext());
    // A name whose downloader had to be recreated is already in the order list; adding it again
    // would check that game twice per pass.
    if (found == downLoadDict.end()) registrationOrder_.push_back(name);
    downLoadDict[name] = game;
    return game;
}

void UpdateManager::StartCheckGameUpdate(const std::vector<std::string>& names,
                                         DownLoadGame::NeedDownLoadCallback receiver) {
    // In simulation each name is answered at once with size 0 and nothing is registered, so a
    // later StartDownLoadGame finds no downloader for it.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        for (const std::string& name : names)
            if (receiver) receiver(name, 0);
        return;
    }
    for (const std::string& name : names) Register(name, receiver);
    SyncVersionTool();
    // Covers games from earlier calls too: after a call with "a", a call with "b" checks "a" and
    // then "b".
    for (const std::string& name : registrationOrder_)
        if (DownLoadGame* game = downLoadDict[name].Get()) game->Check();
}

void UpdateManager::StartCheckOneGameUpdate(const std::string& name, DownLoadGame::NeedDownLoadCallback receiver) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        if (receiver) receiver(name, 0);
        return;
    }
    DownLoadGame* game = Register(name, receiver);
    SyncVersionTool();
    game->Check();
}

void UpdateManager::StartDownLoadGame(const std::string& name, DownLoadGame::ProgressCallback progress,
                                      DownLoadGame::ResultCallback result) {
    const auto found = downLoadDict.find(name);
    if (found == downLoadDict.end() || !found->second) {
        // Neither `progress` nor `result` is called on this path, and the log line appears only
        // with openLog set.
        if (openLog) Log::Info("StartDownLoadGame: no downloader registered for " + name);
        return;
    }
    SyncVersionTool();
    // Register sets the context only when it creates a downloader, so it is built anew here for
    // the pass about to start.
    found->second->SetContext(MakeDownloadContext());
    found->second->StartDown(std::move(progress), std::move(result));
}

// ---- script services ------------------------------------------------------------------------

std::int32_t UpdateManager::GetChannel() const { return channel == 0 ? kDefaultChannel : channel; }

bool UpdateManager::FileInfoExist(const std::string& path) {
    // Falls back to the manifest held by GloablVersionTool while this object has none; with
    // neither, the answer is false.
    const std::shared_ptr<VersionInfo>& manifest =
        localVersionInfo ? localVersionInfo : GloablVersionTool::localVersionInfo;
    return manifest && manifest->GetVersionFileInfo(path) != nullptr;
}

void UpdateManager::AddFixedUpdateCallBack(Callback callback) { fixedUpdateCallBack = std::move(callback); }

void UpdateManager::ClearFolder() {
    const std::string saved = PathUtil::SavePath();
    if (saved.empty()) {
        Log::Warning("ClearFolder: there is no data folder");
        return;
    }
    const fs::path folder(saved);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // Resolves links and ".." before the root test: "/data/.." becomes "/", equals its own root
    // path and is refused, while "/data/game" passes.
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (ec || real.empty() || real == real.root_path()) {
        Log::Error("ClearFolder: refused to clear " + folder.string());
        return;
    }
    // Every entry found below the folder is removed; links are removed, never followed.
    std::vector<fs::path> entries;
    // Paths are collected before anything is deleted, because removing entries during a directory
    // iteration may or may not show up in it. A listing error ends the loop, and the entries found
    // so far are still removed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) Log::Error("ClearFolder: cannot list " + folder.string() + ": " + ec.message());
    for (const fs::path& entry : entries) {
        fs::remove_all(entry, ec);
        // One failed entry is logged and the rest are still tried.
        if (ec) Log::Error("ClearFolder: cannot delete " + entry.string() + ": " + ec.message());
    }
    // What the data folder held is gone: the next check reads its manifest again.
    localVersionInfo.reset();
    // FileInfoExist would otherwise go on answering from this second reference. Both are dropped
    // even when some deletions failed.
    GloablVersionTool::localVersionInfo.reset();
}

void UpdateManager::ForgetManifests() {
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    GloablVersionTool::localVersionInfo.reset();
    GloablVersionTool::remoteVersionInfo.reset();
    needDownLoadQueue.reset();
    // Reset together with the queue, whose byte total it is.
    needDownLoadSize = 0;
}

void UpdateManager::QuitApp() { Engine::Application::Quit(); }

void UpdateManager::Restar() {
    // Cleared before the restart because, while it is set, a check calls OnInLobbyUpdate instead
    // of its receiver. It stays cleared even if no boot component is found.
    inLobby = false;
    Log::Info("update manager Restar");
    // Searches again instead of relying on Awake, so a boot component added to the parent later is
    // still found.
    IGameLaunch* launch = FindGameLaunch();
    if (launch == nullptr) {
        Log::Error("update manager Restar: no boot component to restart");
        return;
    }
    StartTask(launch->Restar());
}

// GloablVersionTool's manifests are not released here, unlike in ForgetManifests;
// fixedUpdateCallBack, OnInLobbyUpdate and the registered downloaders are not touched here either.
void UpdateManager::Dispose() {
    downloadProgress = nullptr;
    OnUpdateError = nullptr;
    OnIsNeedUpdate = nullptr;
    OnUpdateSuccess = nullptr;
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    if (needDownLoadQueue) needDownLoadQueue->clear();
    needDownLoadQueue.reset();
    MonoSingleton::Dispose();
}

}  // namespace Orvane
