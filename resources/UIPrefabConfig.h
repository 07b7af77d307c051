#pragma once
// Lets a screen name, in its own data, a bundle object template to show: when the
// component starts, the template is fetched (ResourcesManager::GetGameObjectSync) under
// the requester "GameObject_<instance id of its scene object>" and a copy of it is made
// as a child of the component's own transform. Empty names write the line
// "bundleName或assetName为空字符串" and load nothing. When the component is destroyed its
// requester is released (unless AssetBundleMgr::SimulateAssetBundleInEditor is set).
#include <string>

#include "engine/core/Behaviour.h"

namespace Orvane {

class UIPrefabConfig : public Engine::Behaviour {
public:
    std::string bundleName;
    std::string assetName;
    /// Set when the component starts.
    std::string requesterName;

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Orvane
