#pragma once
// The resources facade: the one resource service that scripts and presentation
// components call. A component singleton whose frame-stepped tasks do the waiting.
//
//   auto* rm = ResourcesManager::Instance();
//   rm->GetSpriteSync("ui/lobby", "btn_play",
//                     [](Engine::Sprite* sprite, const std::string& name) { ... }, "Lobby");
//   ...
//   rm->ReleaseRequester("Lobby");
//
// Fetches with a callback (GetSpriteSync, GetRawImageSync, GetGameObjectSync, GetTextSync,
// GetSoundSync) call their callback exactly once: before they return when the asset bundle
// manager answers at once, otherwise from a task that loads the bundle asynchronously and
// then fetches again (the callback then gets none when the asset still cannot be had).
// The task completes at once when there is no bundle load to wait for (the bundle is
// registered or already in flight); a load it started is checked once per frame from the
// next frame on.
// Sprites, textures and sound clips fetched that way are entered in the cache (`list`),
// and later fetches of the same bundle and asset are answered from the first entry while
// its object lives; a cache answer records the requester on the entry only, not on the
// bundle. The direct fetches (GetSprite, GetRawImageSync with three arguments, GetText,
// GetGameObject, GetSound) are the asset bundle manager's GetAsset, nothing more.
//
// A task that waited for an asynchronous bundle load registers the finished load with the
// asset bundle manager itself when the per-frame pump has not done so yet, so what the
// task fetches next does not depend on where in the frame the load finished.
//
// Scenes packed in bundles load through LoadScene: the bundle first, then the engine's
// queued scene load; the one pending completion callback runs from the scene-loaded event.
//
// The images-by-URL members (LoadImageFromLocalOrURL and the rest, defined in
// ResourcesManagerImages.cpp) keep each picture as a file in the data folder under its
// image name, decode it into a texture and keep the texture in `catchImage`; missing
// pictures are downloaded by one ImageLoader per picture. An image name that would leave
// the data folder (empty, ".", "..", holding '/' or '\', absolute) is refused with an
// error line naming it; nothing is read, written or requested for it.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/tasks/Task.h"
#include "foundation/MonoSingleton.h"
#include "resources/ResCatch.h"

namespace Orvane {

class ImageLoader;

class ResourcesManager : public MonoSingleton<ResourcesManager> {
public:
    /// Receives the fetched asset (none when it could not be had) and the asset name asked for.
    template <class T>
    using AssetCallback = std::function<void(T*, const std::string& assetName)>;
    using SpriteCallback = AssetCallback<Engine::Sprite>;
    using TextureCallback = AssetCallback<Engine::Texture2D>;
    using GameObjectCallback = AssetCallback<Engine::ObjectTemplate>;
    using TextCallback = AssetCallback<Engine::TextAsset>;
    using SoundCallback = AssetCallback<Engine::SoundClip>;
    using SceneCallback = std::function<void()>;
    /// Receives a picture's texture.
    using ImageCallback = std::function<void(Engine::Texture2D*)>;
    using ModuleHook = std::function<void(const std::string& moduleName)>;
    /// The current UTC time in ticks: 100 ns units since 0001-01-01 00:00.
    using TickSource = std::function<std::int64_t()>;

    /// Ticks of 1970-01-01 00:00 UTC.
    static constexpr std::int64_t kUnixEpochTicks = 621355968000000000;
    /// The system clock in ticks.
    static std::int64_t SystemUtcTicks();

    ~ResourcesManager() override;

    // ---- cache, scenes, time ------------------------------------------------------------
    /// The asset cache, in the order entries were added (several entries may name the same
    /// bundle and asset; lookups use the first).
    std::vector<std::shared_ptr<ResCatch>> list;
    /// Completion callback of the pending scene load.
    SceneCallback loadSceneCallBack;
    /// Epoch of GetMillonTicks.
    std::int64_t standTicks = kUnixEpochTicks;
    /// Where GetMillonTicks reads the time (replaceable, e.g. by tests).
    TickSource utcTicksSource = &SystemUtcTicks;

    /// Set by the script layer: loads a script module bundle into the script host. Unset,
    /// LoadLuaModule writes an error line naming the module.
    static ModuleHook luaModuleLoader;
    /// Set by the script layer: unloads a script module bundle. Unset, UnLoadLuaModule
    /// writes an error line naming the module.
    static ModuleHook luaModuleUnloader;

    // ---- fetches with a callback ------------------------------------------------------------
    void GetSpriteSync(const std::string& bundleName, const std::string& assetName, SpriteCallback callback,
                       const std::string& requesterName);
    void GetRawImageSync(const std::string& bundleName, const std::string& assetName, TextureCallback callback,
                         const std::string& requesterName);
    void GetGameObjectSync(const std::string& bundleName, const std::string& assetName, GameObjectCallback callback,
                           const std::string& requesterName);
    void GetTextSync(const std::string& bundleName, const std::string& assetName, TextCallback callback,
                     const std::string& requesterName);
    void GetSoundSync(const std::string& bundleName, const std::string& assetName, SoundCallback callback,
                      const std::string& requesterName);

    // ---- direct fetches (AssetBundleMgr::GetAsset) ------------------------------------------
    Engine::Sprite* GetSprite(const std::string& bundleName, const std::string& assetName,
                              const std::string& requesterName);
    Engine::Texture2D* GetRawImageSync(const std::string& bundleName, const std::string& assetName,
                                       const std::string& requesterName);
    Engine::TextAsset* GetText(const std::string& bundleName, const std::string& assetName,
                               const std::string& requesterName);
    Engine::ObjectTemplate* GetGameObject(const std::string& bundleName, const std::string& assetName,
                                          const std::string& requesterName);
    Engine::SoundClip* GetSound(const std::string& bundleName, const std::string& assetName,
                                const std::string& requesterName);

    // ---- cache -----------------------------------------------------------------------------
    /// Appends an entry with `holder` as its only holder (taken as given, even when empty).
    void AddCatch(const std::string& bundleName, const std::string& assetName, const std::string& holder,
                  Engine::Object* obj);
    /// The object of the first entry for the bundle and asset, after recording `holder` on
    /// that entry (ResCatch::AddHolder); none when no entry matches.
    Engine::Object* GetCatch(const std::string& bundleName, const std::string& assetName, const std::string& holder);

    // ---- scenes ---------------------------------------------------------------------------
    /// Loads the bundle for `requesterName`, then the scene `sceneName` from it; `callback`
    /// runs once the engine reports the next scene loaded. Replaces any pending callback.
    void LoadScene(const std::string& bundleName, const std::string& sceneName, Engine::LoadSceneMode mode,
                   SceneCallback callback, const std::string& requesterName);
    /// Starts the engine's asynchronous unload of the scene; its bundle stays loaded.
    void UnloadScene(const std::string& sceneName);

    // ---- bundles and requesters -------------------------------------------------------------
    /// Accepted and ignored.
    void UnloadAsset(const std::string& bundleName);
    /// AssetBundleMgr::PreLeadAsset.
    void PreLeadAsset(const std::string& bundleName, const std::string& requesterName);
    /// Removes the requester from every cache entry, drops the entries left without
    /// holders, then releases the requester's bundles (AssetBundleMgr::ReleaseRequester).
    void ReleaseRequester(const std::string& requesterName);
    /// For components releasing their requester as they are destroyed: nothing while
    /// AssetBundleMgr::SimulateAssetBundleInEditor is set; else ReleaseRequester on the
    /// facade when one exists, or straight AssetBundleMgr::ReleaseRequester when none does
    /// (there is then no cache to clean). Never creates the facade, so it is safe while the
    /// scenes are being torn down.
    static void ReleaseRequesterOnDestroy(const std::string& requesterName);
    /// Writes an error line "注意这里<holder>没释放" for every holder of every cache entry
    /// (the cache stays as it is), then ClearLoadImage.
    void Rest();

    // ---- small services ---------------------------------------------------------------------
    /// Milliseconds from standTicks to now (UTC): (now - standTicks) / 10000.
    std::int64_t GetMillonTicks() const;
    /// The text of a file (an absolute path or a URI, typically in the package folder),
    /// read through the engine's web request while the calling thread waits. None, with an
    /// error line, when the location is neither an absolute path nor a URI (no request can
    /// be made of it); a failed request returns whatever body it produced (for a missing
    /// file: empty text).
    std::optional<std::string> GetStreamingPathStr(const std::string& location);
    /// Forwards to luaModuleLoader.
    void LoadLuaModule(const std::string& moduleName);
    /// Forwards to luaModuleUnloader.
    void UnLoadLuaModule(const std::string& moduleName);

    // ---- images by URL ----------------------------------------------------------------------
    /// Template copied for every loader; none gives each loader a fresh scene object.
    Engine::Ref<ImageLoader> imageLoaderTem;
    /// Request time-out in seconds given to every loader.
    int LoadtImageTimeOut = 1;
    /// Loaders started for display, by image name; kept until ClearLoadImage.
    std::map<std::string, Engine::Ref<ImageLoader>> LoadImageDict;
    /// Loaders started for download only, by image name; removed when done.
    std::map<std::string, Engine::Ref<ImageLoader>> onlyLoadImageDict;
    /// Decoded pictures by image name.
    std::map<std::string, Engine::Ref<Engine::Texture2D>> catchImage;
    /// Failure counts of this facade's own download task, by image name.
    std::map<std::string, int> retryLoadImage;
    /// Attempt limit of this facade's own download task.
    int retryCount = 10;
    /// Request time-out in seconds of this facade's own download task.
    int loadImageRromURLTimeOut = 2;

    /// The picture from catchImage, else from its file (then cached), else downloaded by
    /// a new display loader (unless one is already at work: this call's callback is then
    /// dropped). `callback` may be empty.
    void LoadImageFromLocalOrURL(const std::string& imageName, const std::string& url, ImageCallback callback);
    /// Downloads the picture to its file by a download-only loader, unless the file exists
    /// or a display loader holds the name.
    void LoadImageOnly(const std::string& imageName, const std::string& url);
    /// Destroys the download-only loader of the name and forgets it; an unknown name is ignored.
    void OnImageLoaded(const std::string& imageName);
    /// catchImage[imageName] = texture. The cache holds a picture's last reference: a
    /// texture it held for the name before is freed (at the frame's end).
    void AddCatchImage(const std::string& imageName, Engine::Texture2D* texture);
    /// Destroys every loader's scene object, empties both loader maps and catchImage, and
    /// frees the pictures' textures they held (at the frame's end; a raw image still showing
    /// one then shows none), so that memory stays bounded over loads and clears.
    void ClearLoadImage();
    /// This facade's own picture task: the file when it decodes, else LoadImageFromURL.
    /// Nothing in the host starts it.
    Engine::Task StartLoadImage(std::string imageName, std::string url, ImageCallback callback);
    /// This facade's own download task (time-out loadImageRromURLTimeOut, retries counted
    /// in retryLoadImage up to retryCount; a success neither calls an image-loaded
    /// callback nor fills catchImage).
    Engine::Task LoadImageFromURL(std::string imageName, std::string url, ImageCallback callback);

private:
    template <class T>
    void FetchCached(const std::string& bundleName, const std::string& assetName, AssetCallback<T> callback,
                     const std::string& requesterName);
    template <class T>
    void FetchUncached(const std::string& bundleName, const std::string& assetName, AssetCallback<T> callback,
                       const std::string& requesterName);
    /// The asynchronous fallback: loads the bundle, fetches again, caches (cached kinds),
    /// calls back.
    template <class T>
    Engine::Task FetchAsync(std::string bundleName, std::string assetName, AssetCallback<T> callback,
                            std::string requesterName);
    Engine::Task LoadSceneTask(std::string bundleName, std::string sceneName, Engine::LoadSceneMode mode,
                               std::string requesterName);
    /// Subscribes one scene-loaded handler that removes itself when called.
    void SubscribeSceneLoaded();
    void OnSceneLoaded(Engine::SceneManager::SceneLoadedToken token);
    /// A new loader object named `imageName` under this object (from imageLoaderTem when set).
    ImageLoader* MakeImageLoader(const std::string& imageName);

    /// Scene-loaded subscriptions not yet delivered, and the manager they belong to.
    std::vector<Engine::SceneManager::SceneLoadedToken> sceneLoadedTokens_;
    Engine::SceneManager* sceneManager_ = nullptr;
};

}  // namespace Orvane
