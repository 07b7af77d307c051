// Reflection registration of the asset types (called from RegisterEngineTypes).
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// Each block below ties a C++ type to its script path, its base and the members scripts can reach.
// The type entries made here are also what KindForType in BundleContent.cpp looks up, so a new
// asset class needs a block here and a row in that table before a typed template reference can
// select its kind.
void RegisterAssetTypes(Registry& r) {
    // When BeginModule returns false the whole function is skipped, including the Instantiate
    // extension at the end.
    if (!r.BeginModule("engine.assets")) return;
    // The names are plain strings with no link to the C++ enumerators, so a value added to
    // AssetKind has no script name until a line is added here.
    r.Add<AssetKind>("Engine::AssetKind", TypeKind::Enum)
        .ScriptPath("Host.Engine.AssetKind")
        .EnumValue("TextAsset", AssetKind::TextAsset)
        .EnumValue("Texture", AssetKind::Texture)
        .EnumValue("Sprite", AssetKind::Sprite)
        .EnumValue("SoundClip", AssetKind::SoundClip)
        .EnumValue("ObjectTemplate", AssetKind::ObjectTemplate)
        .EnumValue("Scene", AssetKind::Scene)
        .EnumValue("SkeletonData", AssetKind::SkeletonData)
        .EnumValue("BundleManifest", AssetKind::BundleManifest);
    // The members registered here are the common part of the asset classes below, which name Asset
    // as their base. The path getter is a lambda because its deduced return type drops any
    // reference: the binding receives a value of its own, not a reference into the asset. The text
    // and bundleName getters below do the same.
    r.Add<Asset>("Engine::Asset", TypeKind::Class)
        .ScriptPath("Host.Engine.Asset")
        .Base<Object>()
        .Property("kind", &Asset::kind)
        .Property("path", [](const Asset& a) { return a.path(); });
    r.Add<TextAsset>("Engine::TextAsset", TypeKind::Class)
        .ScriptPath("Host.Engine.TextAsset")
        .Base<Asset>()
        .Property("text", [](const TextAsset& a) { return a.text(); })
        .Property("bytes", &TextAsset::bytes);
    r.Add<Texture2D>("Engine::Texture2D", TypeKind::Class)
        .ScriptPath("Host.Engine.Texture2D")
        .Base<Asset>()
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height);
    r.Add<Sprite>("Engine::Sprite", TypeKind::Class)
        .ScriptPath("Host.Engine.Sprite")
        .Base<Asset>()
        .Property("texture", &Sprite::texture)
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot);
    r.Add<SoundClip>("Engine::SoundClip", TypeKind::Class)
        .ScriptPath("Host.Engine.SoundClip")
        .Base<Asset>()
        .Property("channels", &SoundClip::channels)
        .Property("frequency", &SoundClip::frequency)
        .Property("samples", &SoundClip::samples)
        .Property("length", &SoundClip::length);
    // Only the inherited members are exposed. A script uses a template by passing it to
    // Object.Instantiate, registered at the end of this function.
    r.Add<ObjectTemplate>("Engine::ObjectTemplate", TypeKind::Class)
        .ScriptPath("Host.Engine.ObjectTemplate")
        .Base<Asset>();
    // This adds no members either, and Instantiate has no branch for it: passing a scene asset
    // there ends in the ArgumentError. Its contents reach a scene by name, through the source that
    // AddBundleSceneSource installs.
    r.Add<SceneAsset>("Engine::SceneAsset", TypeKind::Class)
        .ScriptPath("Host.Engine.SceneAsset")
        .Base<Asset>();
    r.Add<SkeletonData>("Engine::SkeletonData", TypeKind::Class)
        .ScriptPath("Host.Engine.SkeletonData")
        .Base<Asset>()
        .Property("bytes", &SkeletonData::bytes);
    r.Add<BundleManifest>("Engine::BundleManifest", TypeKind::Class)
        .ScriptPath("Host.Engine.BundleManifest")
        .Base<Asset>()
        .Method("GetAllAssetBundles", &BundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", &BundleManifest::GetDirectDependencies, {"assetBundleName"})
        .Method("GetAllDependencies", &BundleManifest::GetAllDependencies, {"assetBundleName"});
    // A bundle derives from Object and not from Asset, so it has no kind or path property.
    // LoadAsset is overloaded in C++, and a bare member pointer would be ambiguous, so each
    // static_cast picks one signature. Both are registered under one script name and differ in
    // argument count: a name alone, or a name and a kind. The two LoadFromFile lambdas likewise
    // fix the script signature to a single path.
    r.Add<AssetBundle>("Engine::AssetBundle", TypeKind::Class)
        .ScriptPath("Host.Engine.AssetBundle")
        .Base<Object>()
        .Property("bundleName", [](const AssetBundle& b) { return b.bundleName(); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("Contains", &AssetBundle::Contains, {"name"})
        .Method("LoadAsset", static_cast<Asset* (AssetBundle::*)(const std::string&)>(&AssetBundle::LoadAsset), {"name"})
        .Method("LoadAsset", static_cast<Asset* (AssetBundle::*)(const std::string&, AssetKind)>(&AssetBundle::LoadAsset),
                {"name", "kind"})
        .Method("Unload", &AssetBundle::Unload, {"unloadAllLoadedObjects"})
        .StaticMethod("LoadFromFile", [](const std::string& path) { return AssetBundle::LoadFromFile(path); }, {"path"})
        .StaticMethod("LoadFromFileAsync",
                      [](const std::string& path) { return AssetBundle::LoadFromFileAsync(path); }, {"path"})
        .StaticMethod("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles, {"unloadAllObjects"})
        .StaticMethod("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles);
    // This type is registered as a HostClass without a base, so unlike the assets it can't be
    // passed where an Object is expected. The same IsDone function is bound twice, as a method and
    // as the isDone property.
    r.Add<AssetBundleCreateRequest>("Engine::AssetBundleCreateRequest", TypeKind::HostClass)
        .ScriptPath("Host.Engine.AssetBundleCreateRequest")
        .Method("IsDone", &AssetBundleCreateRequest::IsDone)
        .Property("isDone", &AssetBundleCreateRequest::IsDone)
        .Property("progress", &AssetBundleCreateRequest::progress)
        .Property("assetBundle", &AssetBundleCreateRequest::assetBundle);

    // Object.Instantiate for scripts: a clone of a scene object or of a component's object,
    // or a new object tree from an object template asset.
    const auto instantiate = [](Object* original, Transform* parent, bool worldPositionStays) -> Object* {
        // Null is rejected first because a dynamic_cast of null just gives null, and the final
        // throw calls ToString on the pointer.
        if (original == nullptr) throw ArgumentError("Instantiate: the object to copy is nil or destroyed");
        // The casts look at the object's runtime type, so one script function serves scene
        // objects, components and templates although its parameter is a plain Object.
        if (auto* object = dynamic_cast<SceneObject*>(original)) return Instantiate(*object, parent, worldPositionStays);
        if (auto* component = dynamic_cast<Component*>(original))
            return InstantiateComponent(*component, parent, worldPositionStays);
        // This overload is the one in BundleContent.cpp, which parses the template's JSON and
        // resolves its asset references against the open bundles.
        if (auto* asset = dynamic_cast<ObjectTemplate*>(original)) return Instantiate(*asset, parent, worldPositionStays);
        throw ArgumentError("Instantiate: " + original->ToString() + " cannot be copied");
    };
    // Extend adds to the existing registration of Object instead of creating a new one. The three
    // forms differ in argument count, and the shorter ones fill in a null parent and false for
    // worldPositionStays. The lambdas capture the helper by value because they outlive this
    // function.
    r.Extend<Object>()
        .StaticMethod("Instantiate", [instantiate](Object* original) { return instantiate(original, nullptr, false); },
                      {"original"})
        .StaticMethod("Instantiate",
                      [instantiate](Object* original, Transform* parent) { return instantiate(original, parent, false); },
                      {"original", "parent"})
        .StaticMethod("Instantiate", instantiate, {"original", "parent", "worldPositionStays"});
}

}  // namespace Engine
