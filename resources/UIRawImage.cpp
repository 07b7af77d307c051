/*
 * Shows a named bundle texture on a raw image, which stays hidden from the start of the fetch
 * until the callback runs. PinUI links the request made in Start to the release in OnDestroy.
 */
#include "resources/UIRawImage.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

void UIRawImage::Start() {
    PinUI = "RawImage_" + std::to_string(sceneObject()->GetInstanceID());
    if (bundleName.empty()) return;
    Engine::RawImage* image = rawImage.Get();
    if (image == nullptr) {
        Engine::Log::Error("UIRawImage on " + sceneObject()->name() + ": no raw image to show \"" + assetName + "\" on");
        return;
    }
    image->sceneObject()->SetActive(false);
    // An image with no texture, or with one already named assetName, goes on to the fetch.
    if (const Engine::Texture2D* shown = image->texture(); shown && shown->name() != assetName) {
        Engine::Log::Error("已挂载的Rawimage = " + shown->name() + ",assetName = " + assetName);
        return;
    }
    // The callback refers to the image alone, so it does not depend on this component still being
    // there.
    const Engine::Ref<Engine::RawImage> target(image);
    ResourcesManager::Instance()->GetRawImageSync(
        bundleName, assetName,
        [target](Engine::Texture2D* texture, const std::string&) {
            Engine::RawImage* shown = target.Get();
            if (shown == nullptr) return;
            shown->sceneObject()->SetActive(true);
            shown->SetTexture(texture);
        },
        PinUI);
}

void UIRawImage::OnDestroy() { ResourcesManager::ReleaseRequesterOnDestroy(PinUI); }

}  // namespace Orvane
