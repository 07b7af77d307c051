#pragma once
// One entry of the resources facade's asset cache: an asset loaded from a bundle and the
// names of the requesters that took it.
//
// The asset is held weakly: it is freed with its bundle, and `res` then reads as none
// while the entry stays until the facade drops entries left without holders.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Orvane {

class ResCatch {
public:
    /// Bundle the asset came from.
    std::string bundleName;
    /// Asset name within the bundle.
    std::string assetName;
    /// The loaded sprite, texture or sound clip; none when the load found nothing or the
    /// asset has been freed since.
    Engine::Ref<Engine::Object> res;
    /// Requesters holding the asset, in the order they were added.
    std::vector<std::string> holders;

    /// Appends `holder` unless it is empty or already listed.
    void AddHolder(const std::string& holder);
    /// Removes `holder` when it is non-empty and listed.
    void RemoveHolder(const std::string& holder);
};

}  // namespace Orvane
