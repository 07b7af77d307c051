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

    void SaveImage(Engine::Texture2D* image, const std::string& album, const std::string& filename,
                   const Completion& callback) {
        (void)image, (void)album, (void)filename, (void)callback;
    }
};
