/*
 * Connects templates and scenes to the asset bundles that are open when a lookup happens. The
 * resolver and the scene source hold no bundle pointers; they search the current list on each
 * call, so bundles opened or unloaded in between are taken into account.
 */
#include "engine/assets/BundleContent.h"

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
namespace {

// Bundle names need not be unique, since the registry compares files and not names. The first
// match in the list wins.
AssetBundle* FindOpenBundle(const std::string& name) {
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->bundleName() == name) return b;
    return nullptr;
}

/// The asset kind a field of `type` holds, when `type` is one of the asset classes.
bool KindForType(const TypeInfo* type, AssetKind& kind) {
    if (type == nullptr) return false;
    const Registry& r = Registry::Instance();
    const std::pair<const TypeInfo*, AssetKind> table[] = {
        {r.Find<TextAsset>(), AssetKind::TextAsset},       {r.Find<Texture2D>(), AssetKind::Texture},
        {r.Find<Sprite>(), AssetKind::Sprite},             {r.Find<SoundClip>(), AssetKind::SoundClip},
        {r.Find<ObjectTemplate>(), AssetKind::ObjectTemplate}, {r.Find<SceneAsset>(), AssetKind::Scene},
        {r.Find<SkeletonData>(), AssetKind::SkeletonData}, {r.Find<BundleManifest>(), AssetKind::BundleManifest},
    };
    // The comparison is by exact type, so a field declared as plain Asset matches no row and its
    // reference is loaded without a kind.
    for (const auto& [info, k] : table) {
        if (info == type) {
            kind = k;
            return true;
        }
    }
    return false;
}

}  // namespace

AssetResolver OpenBundlesResolver() {
    return [](const std::string& bundle, const std::string& asset, const TypeInfo* expected) -> Object* {
        AssetBundle* b = FindOpenBundle(bundle);
        if (b == nullptr) return nullptr;
        AssetKind kind{};
        if (KindForType(expected, kind)) return b->LoadAsset(asset, kind);
        return b->LoadAsset(asset);
    };
}

SceneObject* Instantiate(const ObjectTemplate& asset, Transform* parent, bool worldPositionStays) {
    // The document is parsed anew on each call; the asset keeps only its JSON text, and its path
    // is passed along with it.
    auto doc = TemplateDocument::Parse(asset.json(), asset.path());
    return Instantiate(*doc, parent, worldPositionStays, OpenBundlesResolver());
}

void AddBundleSceneSource(SceneManager& scenes) {
    scenes.AddSceneSource([](const std::string& name, Scene& scene) {
        for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles()) {
            // The typed load yields null for a bundle without such a scene, and the search moves
            // on. The first bundle that has one supplies the scene, and later ones are not asked.
            auto* asset = b->LoadAsset<SceneAsset>(name);
            if (asset == nullptr) continue;
            auto doc = TemplateDocument::Parse(asset->json(), asset->path());
            InstantiateScene(*doc, scene, OpenBundlesResolver());
            return true;
        }
        // False reports that this source has no scene of that name.
        return false;
    });
}

}  // namespace Engine
