/*
 * Fetches a named object template when the component starts and puts a copy under its transform.
 * Start and OnDestroy share requesterName, which ties the fetch to its later release.
 */
#include "resources/UIPrefabConfig.h"

#include <string>

#include "engine/assets/BundleContent.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

void UIPrefabConfig::Start() {
    // Set before the empty-name check, so OnDestroy has this object's own name on both paths.
    requesterName = "GameObject_" + std::to_string(sceneObject()->GetInstanceID());
    if (bundleName.empty() || assetName.empty()) {
        Engine::Log::Info("bundleName或assetName为空字符串");
        return;
    }
    // The component may be destroyed before the template arrives; the callback then finds null and
    // makes no copy.
    const Engine::Ref<UIPrefabConfig> self(this);
    ResourcesManager::Instance()->GetGameObjectSync(
        bundleName, assetName,
        [self](Engine::ObjectTemplate* tem, const std::string&) {
            UIPrefabConfig* config = self.Get();
            if (config == nullptr || tem == nullptr) return;
            Engine::Instantiate(*tem, config->transform());
        },
        requesterName);
}

void UIPrefabConfig::OnDestroy() { ResourcesManager::ReleaseRequesterOnDestroy(requesterName); }

}  // namespace Orvane
