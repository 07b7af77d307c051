#include "resources/ResourcesManager.h"

#include <algorithm>
#include <chrono>
#include <ratio>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"

namespace Orvane {

ResourcesManager::ModuleHook ResourcesManager::luaModuleLoader;
ResourcesManager::ModuleHook ResourcesManager::luaModuleUnloader;

namespace {

/// The kinds that the asynchronous fallback enters in the cache.
template <class T>
constexpr bool kCachedKind =
    std::is_same_v<T, Engine::Sprite> || std::is_same_v<T, Engine::Texture2D> || std::is_same_v<T, Engine::SoundClip>;

/// True for "scheme:..." (a URI) as opposed to a path.
bool HasUriScheme(const std::string& location) {
    const auto colon = location.find(':');
    // One letter before the colon reads as a drive letter, not a scheme.
    if (colon == std::string::npos || colon < 2) return false;
    const auto isSchemeChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    };
    return std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar);
}

}  // namespace

std::int64_t ResourcesManager::SystemUtcTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return kUnixEpochTicks +
           std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ResourcesManager::~ResourcesManager() {
    // Scene-loaded handlers still subscribed hold a Ref to this object; drop them with it.
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (runtime == nullptr || sceneManager_ != &runtime->scenes()) return;
    for (const Engine::SceneManager::SceneLoadedToken token : sceneLoadedTokens_)
        sceneManager_->UnsubscribeSceneLoaded(token);
}

// ---- fetches ------------------------------------------------------------------------------

template <class T>
void ResourcesManager::FetchCached(const std::string& bundleName, const std::string& assetName,
                                   AssetCallback<T> callback, const std::string& requesterName) {
    if (T* cached = dynamic_cast<T*>(GetCatch(bundleName, assetName, requesterName))) {
        if (callback) callback(cached, assetName);
        return;
    }
    FetchUncached<T>(bundleName, assetName, std::move(callback), requesterName);
}

template <class T>
void ResourcesManager::FetchUncached(const std::string& bundleName, const std::string& assetName,
                                     AssetCallback<T> callback, const std::string& requesterName) {
    if (T* asset = AssetBundleMgr::GetAsset<T>(bundleName, assetName, requesterName)) {
        if (callback) callback(asset, assetName);
        return;
    }
    StartTask(FetchAsync<T>(bundleName, assetName, std::move(callback), requesterName));
}

template <class T>
Engine::Task ResourcesManager::FetchAsync(std::string bundleName, std::string assetName, AssetCallback<T> callback,
                                          std::string requesterName) {
    if (const std::shared_ptr<AssetBundleLoadOperation> operation =
            AssetBundleMgr::LoadAssetBundleSync(bundleName, requesterName)) {
        // Checked once per frame from the next one on, even when the load is already done.
        // Only a plain pointer crosses the co_await (the frame keeps the operation alive).
        const AssetBundleLoadOperation* pending = operation.get();
        co_await Engine::WaitUntil{[pending] { return pending->IsDone(); }};
        // A load that finished after this frame's pump ran is registered here rather than
        // a frame later (the pump then finds it handed over).
        AssetBundleMgr::ProcessFinishedOperation(operation);
    }
    T* asset = AssetBundleMgr::GetAsset<T>(bundleName, assetName, requesterName);
    if constexpr (kCachedKind<T>) AddCatch(bundleName, assetName, requesterName, asset);
    if (callback) callback(asset, assetName);
}

void ResourcesManager::GetSpriteSync(const std::string& bundleName, const std::string& assetName,
                                     SpriteCallback callback, const std::string& requesterName) {
    FetchCached<Engine::Sprite>(bundleName, assetName, std::move(callback), requesterName);
}

void ResourcesManager::GetRawImageSync(const std::string& bundleName, const std::string& assetName,
                                       TextureCallback callback, const std::string& requesterName) {
    FetchCached<Engine::Texture2D>(bundleName, assetName, std::move(callback), requesterName);
}

void ResourcesManager::GetGameObjectSync(const std::string& bundleName, const std::string& assetName,
                                         GameObjectCallback callback, const std::string& requesterName) {
    FetchUncached<Engine::ObjectTemplate>(bundleName, assetName, std::move(callback), requesterName);
}

void ResourcesManager::GetTextSync(const std::string& bundleName, const std::string& assetName, TextCallback callback,
                                   const std::string& requesterName) {
    FetchUncached<Engine::TextAsset>(bundleName, assetName, std::move(callback), requesterName);
}

void ResourcesManager::GetSoundSync(const std::string& bundleName, const std::string& assetName,
                                    SoundCallback callback, const std::string& requesterName) {
    FetchCached<Engine::SoundClip>(bundleName, assetName, std::move(callback), requesterName);
}

Engine::Sprite* ResourcesManager::GetSprite(const std::string& bundleName, const std::string& assetName,
                                            const std::string& requesterName) {
    return AssetBundleMgr::GetAsset<Engine::Sprite>(bundleName, assetName, requesterName);
}

Engine::Texture2D* ResourcesManager::GetRawImageSync(const std::string& bundleName, const std::string& assetName,
                                                     const std::string& requesterName) {
    return AssetBundleMgr::GetAsset<Engine::Texture2D>(bundleName, assetName, requesterName);
}

Engine::TextAsset* ResourcesManager::GetText(const std::string& bundleName, const std::string& assetName,
                                             const std::string& requesterName) {
    return AssetBundleMgr::GetAsset<Engine::TextAsset>(bundleName, assetName, requesterName);
}

Engine::ObjectTemplate* ResourcesManager::GetGameObject(const std::string& bundleName, const std::string& assetName,
                                                        const std::string& requesterName) {
    return AssetBundleMgr::GetAsset<Engine::ObjectTemplate>(bundleName, assetName, requesterName);
}

Engine::SoundClip* ResourcesManager::GetSound(const std::string& bundleName, const std::string& assetName,
                                              const std::string& requesterName) {
    return AssetBundleMgr::GetAsset<Engine::SoundClip>(bundleName, assetName, requesterName);
}

// ---- cache --------------------------------------------------------------------------------

void ResourcesManager::AddCatch(const std::string& bundleName, const std::string& assetName, const std::string& holder,
                                Engine::Object* obj) {
    auto entry = std::make_shared<ResCatch>();
    entry->bundleName = bundleName;
    entry->assetName = assetName;
    entry->res = obj;
    entry->holders.push_back(holder);
    list.push_back(std::move(entry));
}

Engine::Object* ResourcesManager::GetCatch(const std::string& bundleName, const std::string& assetName,
                                           const std::string& holder) {
    for (const std::shared_ptr<ResCatch>& entry : list) {
        if (!entry || entry->bundleName != bundleName || entry->assetName != assetName) continue;
        entry->AddHolder(holder);
        return entry->res.Get();
    }
    return nullptr;
}

void ResourcesManager::ReleaseRequester(const std::string& requesterName) {
    for (const std::shared_ptr<ResCatch>& entry : list)
        if (entry) entry->RemoveHolder(requesterName);
    for (std::size_t i = list.size(); i-- > 0;)
        if (!list[i] || list[i]->holders.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    AssetBundleMgr::ReleaseRequester(requesterName);
}

void ResourcesManager::ReleaseRequesterOnDestroy(const std::string& requesterName) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    if (ResourcesManager* facade = CurrentInstance())
        facade->ReleaseRequester(requesterName);
    else
        AssetBundleMgr::ReleaseRequester(requesterName);
}

void ResourcesManager::Rest() {
    for (const std::shared_ptr<ResCatch>& entry : list) {
        if (!entry) continue;
        for (const std::string& holder : entry->holders) Engine::Log::Error("注意这里" + holder + "没释放");
    }
    ClearLoadImage();
}

// ---- scenes -------------------------------------------------------------------------------

void ResourcesManager::LoadScene(const std::string& bundleName, const std::string& sceneName,
                                 Engine::LoadSceneMode mode, SceneCallback callback, const std::string& requesterName) {
    loadSceneCallBack = std::move(callback);
    StartTask(LoadSceneTask(bundleName, sceneName, mode, requesterName));
}

Engine::Task ResourcesManager::LoadSceneTask(std::string bundleName, std::string sceneName, Engine::LoadSceneMode mode,
                                             std::string requesterName) {
    if (const std::shared_ptr<AssetBundleLoadOperation> operation =
            AssetBundleMgr::LoadAssetBundleSync(bundleName, requesterName)) {
        // Checked once per frame from the next one on, even when the load is already done.
        // Only a plain pointer crosses the co_await (the frame keeps the operation alive).
        const AssetBundleLoadOperation* pending = operation.get();
        co_await Engine::WaitUntil{[pending] { return pending->IsDone(); }};
        // A load that finished after this frame's pump ran is registered here rather than
        // a frame later (the pump then finds it handed over).
        AssetBundleMgr::ProcessFinishedOperation(operation);
    }
    Engine::Runtime::Current().scenes().LoadSceneAsync(sceneName, mode);
    SubscribeSceneLoaded();
}

void ResourcesManager::SubscribeSceneLoaded() {
    Engine::SceneManager& scenes = Engine::Runtime::Current().scenes();
    if (sceneManager_ != &scenes) sceneLoadedTokens_.clear();  // a manager of an earlier runtime
    sceneManager_ = &scenes;
    // The handler learns its own token once subscribed, so that each call removes exactly
    // the subscription that delivered it.
    auto token = std::make_shared<Engine::SceneManager::SceneLoadedToken>(0);
    *token = scenes.SubscribeSceneLoaded(
        [self = Engine::Ref<ResourcesManager>(this), token](Engine::Scene&, Engine::LoadSceneMode) {
            if (ResourcesManager* facade = self.Get()) facade->OnSceneLoaded(*token);
        });
    sceneLoadedTokens_.push_back(*token);
}

void ResourcesManager::OnSceneLoaded(Engine::SceneManager::SceneLoadedToken token) {
    // Unsubscribed and cleared before the callback runs: a callback that starts another
    // scene load keeps that load's callback and subscription.
    if (sceneManager_ != nullptr) sceneManager_->UnsubscribeSceneLoaded(token);
    std::erase(sceneLoadedTokens_, token);
    SceneCallback callback = std::exchange(loadSceneCallBack, nullptr);
    if (callback) callback();
}

void ResourcesManager::UnloadScene(const std::string& sceneName) {
    Engine::Runtime::Current().scenes().UnloadSceneAsync(sceneName);
}

// ---- bundles, time, files, script modules -----------------------------------------------------

void ResourcesManager::UnloadAsset(const std::string& bundleName) { (void)bundleName; }

void ResourcesManager::PreLeadAsset(const std::string& bundleName, const std::string& requesterName) {
    AssetBundleMgr::PreLeadAsset(bundleName, requesterName);
}

std::int64_t ResourcesManager::GetMillonTicks() const {
    const std::int64_t now = utcTicksSource ? utcTicksSource() : SystemUtcTicks();
    return (now - standTicks) / 10000;
}

std::optional<std::string> ResourcesManager::GetStreamingPathStr(const std::string& location) {
    if (!HasUriScheme(location) && !(location.starts_with('/'))) {
        Engine::Log::Error("GetStreamingPathStr: \"" + location + "\" is neither an absolute path nor a URI");
        return std::nullopt;
    }
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(location);
    // The engine's request fails nothing as it is sent: every failure is reported on
    // completion, when the worker may already have finished it. Telling the two apart by
    // polling right after Send would depend on thread timing, so every failure counts as
    // a later one and yields the body the request produced.
    request->Send();
    // The caller's frame waits: the worker thread completes the request meanwhile.
    while (!request->IsDone()) std::this_thread::yield();
    return request->text();
}

void ResourcesManager::LoadLuaModule(const std::string& moduleName) {
    if (!luaModuleLoader) {
        Engine::Log::Error("LoadLuaModule: no script host to load the module \"" + moduleName + "\"");
        return;
    }
    luaModuleLoader(moduleName);
}

void ResourcesManager::UnLoadLuaModule(const std::string& moduleName) {
    if (!luaModuleUnloader) {
        Engine::Log::Error("UnLoadLuaModule: no script host to unload the module \"" + moduleName + "\"");
        return;
    }
    luaModuleUnloader(moduleName);
}

}  // namespace Orvane
