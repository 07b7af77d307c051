#pragma once
// Test and benchmark support: the demo's loading-screen art (demo/loading/<name>.png), each
// PNG standing in for the sprite of the same name that the packed atlas would hold. Decoded
// on first use and kept for the life of the object, so templates can point at it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/ImageDecoder.h"

namespace TestSupport {

/// demo/loading of this source tree.
inline std::filesystem::path LoadingArtFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo" / "loading";
}

class LoadingArt {
public:
    /// Told why a PNG could not be decoded (the look-up then answers none).
    std::function<void(const std::string&)> onError;

    /// The sprite `asset` of the bundle "uiinitloading"; none for any other bundle.
    Engine::Object* Resolve(const std::string& bundle, const std::string& asset) {
        if (bundle != "uiinitloading") return nullptr;
        if (auto found = sprites_.find(asset); found != sprites_.end()) return found->second.get();
        std::ifstream in(LoadingArtFolder() / (asset + ".png"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Engine::DecodedImage image;
        std::string error;
        if (!Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error)) {
            if (onError) onError("art " + asset + ": " + error);
            return nullptr;
        }
        auto& texture = textures_.emplace_back(std::make_unique<Engine::Texture2D>(
            "assets/loading/" + asset + ".png", image.width, image.height, std::move(image.rgba)));
        auto sprite = std::make_unique<Engine::Sprite>(
            asset, Engine::Ref<Engine::Texture2D>(texture.get()),
            Engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
            Engine::Vector2(0.5f, 0.5f));
        return sprites_.emplace(asset, std::move(sprite)).first->second.get();
    }

private:
    std::vector<std::unique_ptr<Engine::Texture2D>> textures_;
    std::map<std::string, std::unique_ptr<Engine::Sprite>> sprites_;
};

}  // namespace TestSupport
