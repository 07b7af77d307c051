#pragma once
// Shared fixture of the content tool tests: a tiny content source folder made in a temp
// folder (text, Lua scripts, PNG images, a WAV, skeleton bytes, templates and a scene),
// its description, and helpers to build it and look at the result.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Runtime.h"
#include "engine/assets/Asset.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "foundation/FileTool.h"
#include "support/TempDir.h"
#include "tools/pack/ContentBuilder.h"
#include "tools/pack/Description.h"
#include "tools/pack/TemplateCheck.h"

namespace PackTest {

namespace fs = std::filesystem;
using TestSupport::Put;
using TestSupport::Slurp;

/// A component with an asset field, so that templates can reference a sprite.
class Badge : public Engine::Behaviour {
public:
    Engine::Sprite* icon = nullptr;
    std::string label;
};

inline void RegisterTestTypes() {
    Orvane::Pack::RegisterHostTypes();
    auto& r = Engine::Registry::Instance();
    if (!r.BeginModule("tests.pack")) return;
    r.Add<Badge>("PackTest::Badge", Engine::TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Badge>())
        .Field("icon", &Badge::icon)
        .Field("label", &Badge::label);
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

/// A w x h PNG whose pixel (x, y) (row 0 at the top) is `pixel(x, y)`.
inline std::string Png(int w, int h, const std::function<Rgba(int, int)>& pixel) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = pixel(x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

/// A mono 16-bit PCM WAV of `samples` frames at 8000 Hz.
inline std::string Wav(int samples) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples) * 2;
    std::string wav = "RIFF" + u32(36 + dataBytes) + "WAVE";
    wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
    wav += "data" + u32(dataBytes);
    for (int i = 0; i < samples; ++i) wav += u16(static_cast<std::uint16_t>(i * 100));
    return wav;
}

inline constexpr const char* kDescription = R"({
  // the test content
  "version": "1.0.0",
  "platform": "Android",
  "bundles": {
    "common": {
      "files": ["common/*.wav", "common/*.txt"],
      "atlas": {"name": "common", "files": ["common/sprites/*.png"], "pivots": {"common/sprites/coin.png": [0.5, 0]}}
    },
    "ui/lobby": {
      "files": ["ui/lobby/*.png", "ui/lobby/*.json"],
      "depends": ["spine"]
    },
    "spine": {"files": ["spine/**"]},
    "scenes": {"files": ["scenes/*.scene.json"]},
    "uiinitloading": {"files": ["uiinitloading/*"]}
  },
  "scripts": {"Start": "lua/Start"},
  "config": {"channel": 7, "gameParam": "all", "updateUrl": "http://127.0.0.1:8000"}
})";

inline constexpr const char* kLobbyTemplate = R"({
  "name": "Lobby",
  "components": [
    {"type": "PackTest::Badge", "label": "play",
     "icon": {"bundle": "common", "asset": "star"}}
  ],
  "children": [{"name": "Panel"}]
})";

inline constexpr const char* kGameMain = "local M = {}\nfunction M.Start() return 42 end\nreturn M\n";

class PackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        MakeSource();
    }

    fs::path Src(const std::string& rel = "") const { return dir_.path() / "src" / rel; }
    fs::path Dir(const std::string& rel) const { return dir_.path() / rel; }

    void MakeSource() {
        Put(Src("pack.json"), kDescription);
        Put(Src("common/sprites/star.png"), Png(4, 4, [](int, int) { return Rgba{255, 0, 0, 255}; }));
        // coin: top row blue, the rest green, so the row order of its rectangle shows.
        Put(Src("common/sprites/coin.png"),
            Png(2, 3, [](int, int y) { return y == 0 ? Rgba{0, 0, 255, 255} : Rgba{0, 255, 0, 255}; }));
        Put(Src("common/click.wav"), Wav(400));
        Put(Src("common/readme.txt"), "hello");
        Put(Src("ui/lobby/bg.png"), Png(8, 2, [](int x, int) { return Rgba{std::uint8_t(x * 30), 0, 0, 255}; }));
        Put(Src("ui/lobby/lobby.template.json"), kLobbyTemplate);
        Put(Src("spine/hero.skel"), std::string("\x01\x02skeleton\x00", 11));
        Put(Src("spine/hero.atlas.txt"), "hero.png\nsize: 4,4\n");
        Put(Src("scenes/main.scene.json"), R"({"roots": [{"name": "World"}, {"name": "Hud"}]})");
        Put(Src("uiinitloading/uiinitloading.template.json"), R"({"name": "UIInitLoading"})");
        Put(Src("lua/Start/Lua/GameMain.lua"), kGameMain);
        Put(Src("lua/Start/Main.lua"), "require('Start.Lua.GameMain')\n");
        Put(Src("lua/Start/notes.md"), "not a script");
    }

    Orvane::Pack::Description Load() const { return Orvane::Pack::Description::Load(Src(), Src("pack.json")); }

    Orvane::Pack::BuildResult Build(const fs::path& out, Orvane::Pack::BuildOptions options = {}) const {
        return Orvane::Pack::RunBuild(Load(), options, out);
    }

    /// Every file below `root` (relative path -> content).
    static std::map<std::string, std::string> Snapshot(const fs::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = Slurp(e.path());
        return files;
    }

    /// The message of the PackError the call raises ("" when it raises none).
    template <class F>
    static std::string ErrorOf(F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TestSupport::TempDir dir_{"orvane-pack-test"};
};

}  // namespace PackTest
