#pragma once
// Lets a screen name, in its own data, a bundle texture for one of its raw images. When
// the component starts it takes the requester name "RawImage_<instance id of its scene
// object>" (kept in PinUI), hides the raw image's scene object and fetches the texture
// (ResourcesManager::GetRawImageSync); the callback shows the object again with the
// texture set. Nothing happens without a bundle name. A raw image that already shows a
// texture of another name stays hidden and gets the error line
// "已挂载的Rawimage = <texture name>,assetName = <assetName>". When the component is
// destroyed its requester is released (unless AssetBundleMgr::SimulateAssetBundleInEditor
// is set).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"

namespace Orvane {

class UIRawImage : public Engine::Behaviour {
public:
    /// The raw image to fill (usually on the same screen).
    Engine::Ref<Engine::RawImage> rawImage;
    std::string bundleName;
    std::string assetName;
    /// The requester name; set when the component starts.
    std::string PinUI = "PinUI";

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Orvane
