#pragma once
// Saving an image to the device gallery: there is no gallery here, so SaveImage returns at
// once, saves nothing and never calls `callback`.
#include <functional>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"

class NativeGalleryHelper : public Engine::Behaviour {
public:
    using Completion = std::function<void(bool saved, std::string path)>;

    /// Parameters: image, album, filename, callback.
    void SaveImage(Engine::Texture2D*, const std::string&, const std::string&, const Completion&) {}
};
