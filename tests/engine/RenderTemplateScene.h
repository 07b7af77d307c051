#pragma once
// The screenshot scene: tests/data/render/screenshot_template.json (an image, an English
// and a Chinese text, a slider at 0.75) on a 360 x 240 screen, with its logo sprite.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "RenderTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"

namespace RenderTest {

class TemplateScene {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 240;
    /// The frame compared: the UI has laid itself out by then.
    static constexpr int kFrame = 3;

    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions options;
        options.randomSeed = 3;
        options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        options.device->screenWidth = kWidth;
        options.device->screenHeight = kHeight;
        return options;
    }

    /// Instantiates the template in the current runtime; the root.
    Engine::SceneObject* Build() {
        const auto resolver = [this](const std::string& bundle, const std::string& asset,
                                     const Engine::TypeInfo*) -> Engine::Object* {
            return bundle == "render-test" && asset == "logo" ? sprite_.get() : nullptr;
        };
        std::ifstream in(DataDir() / "screenshot_template.json", std::ios::binary);
        std::ostringstream json;
        json << in.rdbuf();
        const auto document = Engine::TemplateDocument::Parse(json.str(), "render/screenshot");
        return Engine::Instantiate(*document, nullptr, false, resolver);
    }

    static std::filesystem::path ReferencePath() { return DataDir() / "screenshot_reference.png"; }

private:
    /// A 32 x 32 logo: a red disc on a transparent ground with a white bar across its top
    /// (so that orientation mistakes show).
    static std::vector<std::uint8_t> LogoPixels() {
        Engine::PixelImage image(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* p = image.Pixel(x, y);
                const float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
                if (y < 6) {
                    p[0] = p[1] = p[2] = p[3] = 255;
                } else if (dx * dx + dy * dy < 14 * 14) {
                    p[0] = 230;
                    p[1] = 40;
                    p[2] = 40;
                    p[3] = 255;
                }
            }
        return image.rgba;
    }

    std::unique_ptr<Engine::Texture2D> texture_ = std::make_unique<Engine::Texture2D>("logo_tex", 32, 32, LogoPixels());
    std::unique_ptr<Engine::Sprite> sprite_ = std::make_unique<Engine::Sprite>(
        "logo", Engine::Ref<Engine::Texture2D>(texture_.get()), Engine::Rect(0, 0, 32, 32), Engine::Vector2(0.5f, 0.5f));
};

/// Loads a PNG as RGBA8; false when it cannot be read.
inline bool LoadPng(const std::string& path, Engine::PixelImage& out) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) return false;
    out = Engine::PixelImage(w, h);
    std::copy(pixels.get(), pixels.get() + out.rgba.size(), out.rgba.begin());
    return true;
}

}  // namespace RenderTest
