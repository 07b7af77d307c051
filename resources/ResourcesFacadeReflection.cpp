// Reflection registration of the resources facade, its cache entry, the image loader and
// the screen components that name bundle assets.
//
// The facade's maps (LoadImageDict, onlyLoadImageDict, catchImage, retryLoadImage) and an
// ImageLoader's retryLoadImage stay C++ only, and so do the script-module hooks, which the
// script layer sets. The task members (StartLoadImage, LoadImageFromURL) run as tasks of
// their component and answer the task's handle.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"
#include "resources/ResCatch.h"
#include "resources/ResourcesManager.h"
#include "resources/ResourcesTypes.h"
#include "resources/UIPrefabConfig.h"
#include "resources/UIRawImage.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::ImageLoader;
using Orvane::LoadImageTool;
using Orvane::ResCatch;
using Orvane::ResourcesManager;
using Orvane::UIPrefabConfig;
using Orvane::UIRawImage;
using RM = ResourcesManager;

// The scene load mode is an engine enumeration that only LoadScene takes; registered here
// unless the engine already did.
void RegisterLoadSceneMode(Registry& r) {
    // An entry made by the engine is kept as it stands instead of adding a second one for the same
    // enumeration.
    if (r.Find<Engine::LoadSceneMode>() != nullptr) return;
    r.Add<Engine::LoadSceneMode>("Engine::LoadSceneMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.LoadSceneMode")
        .EnumValue("Single", Engine::LoadSceneMode::Single)
        .EnumValue("Additive", Engine::LoadSceneMode::Additive);
}

// A plain class, not a component: it gets a default constructor where the components below get a
// behaviour base and a factory. The holders field is the list itself, so a change made through it
// does not pass AddHolder's tests for empty and repeated names.
void RegisterResCatch(Registry& r) {
    r.Add<ResCatch>("Orvane::ResCatch", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.ResCatch")
        .Constructor<>()
        .Field("bundleName", &ResCatch::bundleName)
        .Field("assetName", &ResCatch::assetName)
        .Field("res", &ResCatch::res)
        .Field("holders", &ResCatch::holders)
        .Method("AddHolder", &ResCatch::AddHolder, {"holder"})
        .Method("RemoveHolder", &ResCatch::RemoveHolder, {"holder"});
}

void RegisterImageLoader(Registry& r) {
    r.Add<ImageLoader>("Orvane::ImageLoader", TypeKind::Class)
        .ScriptPath("Host.Orvane.ImageLoader")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<ImageLoader>())
        .Field("retryCount", &ImageLoader::retryCount)
        .Field("timeOut", &ImageLoader::timeOut)
        .Field("imageUrl", &ImageLoader::imageUrl)
        .Field("imageName", &ImageLoader::imageName)
        .Field("onImageLoaded", &ImageLoader::onImageLoaded)
        .Field("texture", &ImageLoader::texture)
        .Method("LoadImageFromLocalOrURL", &ImageLoader::LoadImageFromLocalOrURL,
                {"imageName", "imageUrl", "timeOut", "callback"})
        .Method("LoadImageOnly", &ImageLoader::LoadImageOnly, {"imageName", "imageUrl", "timeOut", "callback"})
        // The frame-stepped tasks run on the loader and answer their handle.
        .Method("StartLoadImage",
                [](ImageLoader& loader, std::string name, std::string url, ImageLoader::TextureCallback callback) {
                    return loader.StartTask(loader.StartLoadImage(std::move(name), std::move(url), std::move(callback)));
                },
                {"imageName", "imageUrl", "callback"})
        .Method("LoadImageFromURL",
                [](ImageLoader& loader, std::string name, std::string url, ImageLoader::TextureCallback callback) {
                    return loader.StartTask(loader.LoadImageFromURL(std::move(name), std::move(url), std::move(callback)));
                },
                {"imageName", "imageUrl", "callback"});
}

void RegisterResourcesManager(Registry& r) {
    using FetchNames = std::vector<std::string>;
    const FetchNames withCallback{"bundleName", "assetName", "callback", "requesterName"};
    const FetchNames direct{"bundleName", "assetName", "requesterName"};
    r.Add<RM>("Orvane::ResourcesManager", TypeKind::Class)
        .ScriptPath("Host.Orvane.ResourcesManager")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<RM>())
        .StaticProperty("Instance", [] { return RM::Instance(); })
        .Method("Startup", &RM::Startup)
        .Method("DestroySelf", &RM::DestroySelf)
        // cache, scenes, time
        .Field("list", &RM::list)
        .Field("loadSceneCallBack", &RM::loadSceneCallBack)
        .Field("standTicks", &RM::standTicks)
        // images by URL
        .Field("imageLoaderTem", &RM::imageLoaderTem)
        .Field("LoadtImageTimeOut", &RM::LoadtImageTimeOut)
        .Field("retryCount", &RM::retryCount)
        .Field("loadImageRromURLTimeOut", &RM::loadImageRromURLTimeOut)
        // fetches with a callback
        .Method("GetSpriteSync", &RM::GetSpriteSync, withCallback)
        .Method("GetRawImageSync",
                static_cast<void (RM::*)(const std::string&, const std::string&, RM::TextureCallback,
                                         const std::string&)>(&RM::GetRawImageSync),
                withCallback)
        .Method("GetGameObjectSync", &RM::GetGameObjectSync, withCallback)
        .Method("GetTextSync", &RM::GetTextSync, withCallback)
        .Method("GetSoundSync", &RM::GetSoundSync, withCallback)
        // direct fetches
        .Method("GetSprite", &RM::GetSprite, direct)
        .Method("GetRawImageSync",
                static_cast<Engine::Texture2D* (RM::*)(const std::string&, const std::string&, const std::string&)>(
                    &RM::GetRawImageSync),
                direct)
        .Method("GetText", &RM::GetText, direct)
        .Method("GetGameObject", &RM::GetGameObject, direct)
        .Method("GetSound", &RM::GetSound, direct)
        // cache
        .Method("AddCatch", &RM::AddCatch, {"bundleName", "assetName", "holder", "obj"})
        .Method("GetCatch", &RM::GetCatch, {"bundleName", "assetName", "holder"})
        // scenes, bundles, requesters
        .Method("LoadScene", &RM::LoadScene, {"bundleName", "sceneName", "mode", "callback", "requesterName"})
        .Method("UnloadScene", &RM::UnloadScene, {"sceneName"})
        .Method("UnloadAsset", &RM::UnloadAsset, {"bundleName"})
        .Method("PreLeadAsset", &RM::PreLeadAsset, {"bundleName", "requesterName"})
        .Method("ReleaseRequester", &RM::ReleaseRequester, {"requesterName"})
        .Method("Rest", &RM::Rest)
        // small services
        .Method("GetMillonTicks", &RM::GetMillonTicks)
        .Method("GetStreamingPathStr", &RM::GetStreamingPathStr, {"path"})
        .Method("LoadLuaModule", &RM::LoadLuaModule, {"moduleName"})
        .Method("UnLoadLuaModule", &RM::UnLoadLuaModule, {"moduleName"})
        // images by URL
        .Method("LoadImageFromLocalOrURL", &RM::LoadImageFromLocalOrURL, {"imageName", "url", "callback"})
        .Method("LoadImageOnly", &RM::LoadImageOnly, {"imageName", "url"})
        .Method("OnImageLoaded", &RM::OnImageLoaded, {"imageName"})
        .Method("AddCatchImage", &RM::AddCatchImage, {"imageName", "texture"})
        .Method("ClearLoadImage", &RM::ClearLoadImage)
        .Method("StartLoadImage",
                [](RM& rm, std::string name, std::string url, RM::ImageCallback callback) {
                    return rm.StartTask(rm.StartLoadImage(std::move(name), std::move(url), std::move(callback)));
                },
                {"imageName", "url", "callback"})
        .Method("LoadImageFromURL",
                [](RM& rm, std::string name, std::string url, RM::ImageCallback callback) {
                    return rm.StartTask(rm.LoadImageFromURL(std::move(name), std::move(url), std::move(callback)));
                },
                {"imageName", "url", "callback"});
}

// Registers three components that expose fields and no methods, so scripts can reach their
// settings but get no call that starts their work.
void RegisterScreenComponents(Registry& r) {
    // The three fields carry the same names as the arguments of the facade's direct fetches.
    r.Add<UIPrefabConfig>("Orvane::UIPrefabConfig", TypeKind::Class)
        .ScriptPath("Host.Orvane.UIPrefabConfig")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<UIPrefabConfig>())
        .Field("bundleName", &UIPrefabConfig::bundleName)
        .Field("assetName", &UIPrefabConfig::assetName)
        .Field("requesterName", &UIPrefabConfig::requesterName);
    r.Add<UIRawImage>("Orvane::UIRawImage", TypeKind::Class)
        .ScriptPath("Host.Orvane.UIRawImage")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<UIRawImage>())
        .Field("rawImage", &UIRawImage::rawImage)
        .Field("bundleName", &UIRawImage::bundleName)
        .Field("assetName", &UIRawImage::assetName)
        .Field("PinUI", &UIRawImage::PinUI);
    // Start, Download and Show are protected or private, so their addresses cannot be taken here;
    // the two public strings are all there is to register.
    r.Add<LoadImageTool>("Orvane::LoadImageTool", TypeKind::Class)
        .ScriptPath("Host.Orvane.LoadImageTool")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<LoadImageTool>())
        .Field("imageNameInspector", &LoadImageTool::imageNameInspector)
        .Field("imageUrlInspector", &LoadImageTool::imageUrlInspector);
}

}  // namespace

// Entry point, outside the unnamed namespace so that other source files can call it. The types
// that the facade's members mention go first: the load mode for LoadScene, ResCatch for list and
// ImageLoader for imageLoaderTem. Call it once per registry, since only the load mode step looks
// for an existing entry before adding.
void RegisterResourcesFacadeTypes(Engine::Registry& registry) {
    RegisterLoadSceneMode(registry);
    RegisterResCatch(registry);
    RegisterImageLoader(registry);
    RegisterResourcesManager(registry);
    RegisterScreenComponents(registry);
}
