// The images-by-URL members of the resources facade.
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/Instantiate.h"
#include "engine/web/WebRequest.h"
#include "resources/ImageLoader.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

// Gives each request a loader on a scene object of its own, so destroying that object later ends
// only this one. The template is cloned when it is alive and its type has a registered factory;
// every other case, a clone that yields null included, falls through to a fresh object.
ImageLoader* ResourcesManager::MakeImageLoader(const std::string& imageName) {
    ImageLoader* loader = nullptr;
    // Cloning needs the loader's reflected description; without it a fresh object serves.
    const Engine::TypeInfo* type = Engine::Registry::Instance().Find<ImageLoader>();
    if (ImageLoader* tem = imageLoaderTem.Get(); tem && type && type->AddComponentFactory())
        loader = Engine::Instantiate(*tem, transform());
    if (loader == nullptr) loader = Engine::SceneObject::Create(imageName, transform())->AddComponent<ImageLoader>();
    // The template's settings carry over; a callback it may hold belongs to nobody here.
    loader->onImageLoaded = nullptr;
    loader->sceneObject()->SetName(imageName);
    // A template kept inactive still gives a loader that runs its tasks.
    loader->sceneObject()->SetActive(true);
    return loader;
}

void ResourcesManager::LoadImageFromLocalOrURL(const std::string& imageName, const std::string& url,
                                               ImageCallback callback) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(imageName);
    if (!file) return;
    if (const auto cached = catchImage.find(imageName); cached != catchImage.end()) {
        if (callback) callback(cached->second.Get());
        return;
    }
    if (Engine::Texture2D* loaded = ImageFile::Load(*file, imageName)) {
        if (callback) callback(loaded);
        AddCatchImage(imageName, loaded);
        return;
    }
    if (LoadImageDict.contains(imageName)) return;

    ImageLoader* loader = MakeImageLoader(imageName);
    loader->LoadImageFromLocalOrURL(imageName, url, LoadtImageTimeOut, std::move(callback));
    LoadImageDict[imageName] = loader;
}

void ResourcesManager::LoadImageOnly(const std::string& imageName, const std::string& url) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(imageName);
    if (!file || ImageFile::Exists(*file) || LoadImageDict.contains(imageName)) return;

    ImageLoader* loader = MakeImageLoader(imageName);
    // Filed before the load starts: a request that is done at once reports within the call.
    onlyLoadImageDict[imageName] = loader;
    const Engine::Ref<ResourcesManager> self(this);
    loader->LoadImageOnly(imageName, url, LoadtImageTimeOut, [self](const std::string& name) {
        if (ResourcesManager* facade = self.Get()) facade->OnImageLoaded(name);
    });
}

void ResourcesManager::OnImageLoaded(const std::string& imageName) {
    const auto it = onlyLoadImageDict.find(imageName);
    if (it == onlyLoadImageDict.end()) return;
    // The whole scene object goes, not just the component, because MakeImageLoader gave the loader
    // that object. A loader that is already gone only loses its entry.
    if (ImageLoader* loader = it->second.Get()) Engine::Destroy(loader->sceneObject());
    onlyLoadImageDict.erase(it);
}

void ResourcesManager::AddCatchImage(const std::string& imageName, Engine::Texture2D* texture) {
    Engine::Ref<Engine::Texture2D>& cached = catchImage[imageName];
    // The cache holds the picture's last reference: a texture it stops holding is freed.
    if (Engine::Texture2D* replaced = cached.Get(); replaced != nullptr && replaced != texture)
        Engine::Destroy(replaced);
    cached = texture;
}

void ResourcesManager::ClearLoadImage() {
    for (auto* loaders : {&LoadImageDict, &onlyLoadImageDict}) {
        for (const auto& [name, loader] : *loaders) {
            ImageLoader* live = loader.Get();
            if (live == nullptr) continue;
            if (Engine::Texture2D* texture = live->texture.Get()) Engine::Destroy(texture);
            Engine::Destroy(live->sceneObject());
        }
        loaders->clear();
    }
    for (const auto& [name, texture] : catchImage)
        if (Engine::Texture2D* live = texture.Get()) Engine::Destroy(live);
    catchImage.clear();
}

// Coroutine that prefers the local file and downloads only when that gives no texture. The
// parameters are taken by value so that the coroutine owns its strings and callback while it is
// suspended.
Engine::Task ResourcesManager::StartLoadImage(std::string imageName, std::string url, ImageCallback callback) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(imageName);
    if (!file) co_return;
    if (Engine::Texture2D* loaded = ImageFile::Load(*file, imageName)) {
        if (callback) callback(loaded);
        co_return;
    }
    // Made first, so that only the task itself crosses the co_await.
    Engine::Task download = LoadImageFromURL(std::move(imageName), std::move(url), std::move(callback));
    co_await std::move(download);
}

Engine::Task ResourcesManager::LoadImageFromURL(std::string imageName, std::string url, ImageCallback callback) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(imageName);
    if (!file) co_return;

    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(url);
    request->SetTimeout(loadImageRromURLTimeOut);
    request->Send();
    co_await request;

    // Decoding comes before saving, so bytes that are not a readable image never reach the local
    // file. A decode failure is logged and ends the task without another request; only a failed
    // request reaches the retry code below.
    if (request->result() == Engine::WebRequestResult::Success) {
        Engine::Texture2D* decoded = ImageFile::Decode(request->data(), imageName);
        if (decoded == nullptr) {
            Engine::Log::Error(ImageFile::kDecodeFailed);
            co_return;
        }
        ImageFile::Save(*file, request->data());
        if (callback) callback(decoded);
        co_return;
    }

    // The count is kept per image name in a member, because each retry is a new task with no
    // locals from the last one. A missing entry starts at 0, so with a retryCount of 3 failures 1
    // and 2 start another request and failure 3 stops.
    const int count = ++retryLoadImage[imageName];
    if (count < retryCount) {
        Engine::Log::Warning("第" + std::to_string(count) + "次重新请求" + imageName);
        // The retry goes back through StartLoadImage, so a file that has appeared on disk
        // meanwhile is used instead of a new download. It is started, not awaited, and this task
        // then ends.
        StartTask(StartLoadImage(imageName, url, callback));
    }
}

}  // namespace Orvane
