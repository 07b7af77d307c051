// Fuzz target: templates and scenes as a downloaded bundle carries them. Each input is the
// text of a template asset and of a scene asset in a bundle built around it (with a texture,
// a sprite and a text asset its references may name); the bundle is opened from memory and
// both assets are loaded, validated and, when valid, instantiated with every engine and UI
// component type registered, then destroyed, and the bundle unloaded.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"

namespace {

class NullSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

Engine::Runtime& QuietRuntime() {
    Engine::Log::AddSink(std::make_shared<NullSink>());
    static Engine::Runtime runtime;
    return runtime;
}

// A 2x2 RGBA PNG.
constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1B, 0x18, 0x60, 0x0C, 0x00, 0x40, 0x57, 0x06, 0xFB, 0xAC, 0x0E, 0x17, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

constexpr const char* kIndex =
    R"({"name": "fuzz/ui", "assets": [)"
    R"({"path": "assets/ui/atlas.png", "kind": "texture", "entry": "atlas.png"},)"
    R"({"path": "assets/ui/ball.png", "kind": "sprite", "entry": "atlas.png", "texture": "assets/ui/atlas.png",)"
    R"( "rect": [0, 0, 1, 1], "pivot": [0.5, 0.5]},)"
    R"({"path": "assets/ui/readme.txt", "kind": "text", "entry": "readme.txt"},)"
    R"({"path": "assets/ui/panel.template", "kind": "template", "entry": "input.json"},)"
    R"({"path": "assets/ui/lobby.scene", "kind": "scene", "entry": "input.json"}]})";

/// A zip archive of `entries` (name, bytes), built in memory.
std::vector<std::uint8_t> Zip(const std::vector<std::pair<const char*, std::string_view>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    zip_source_keep(source);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name, zip_source_buffer(archive, bytes.data(), bytes.size(), 0), ZIP_FL_OVERWRITE);
    zip_close(archive);
    std::vector<std::uint8_t> out;
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) == 0 && zip_source_open(source) == 0) {
        out.resize(stat.size);
        zip_source_read(source, out.data(), out.size());
        zip_source_close(source);
    }
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

void Build(const Engine::TemplateDocument& document, Engine::Scene& scene) {
    if (!document.Validate().empty()) return;
    try {
        std::vector<Engine::SceneObject*> roots;
        if (document.isScene())
            roots = Engine::InstantiateScene(document, scene);
        else
            roots.push_back(Engine::Instantiate(document));
        for (Engine::SceneObject* root : roots) Engine::DestroyImmediate(root);
    } catch (const Engine::EngineError&) {
        // Setters may still refuse a value that validation cannot judge.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime& runtime = QuietRuntime();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = Zip({{"bundle.json", kIndex},
                      {"atlas.png", {reinterpret_cast<const char*>(kPng), sizeof kPng}},
                      {"readme.txt", "hello"},
                      {"input.json", text}});
    Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromMemory(std::move(bytes), "fuzz/ui");
    if (bundle == nullptr) __builtin_trap();  // the bundle around the input is always well formed
    Engine::Scene& scene = runtime.scenes().GetActiveScene();
    for (const char* name : {"panel", "lobby"}) {
        const Engine::Asset* asset = bundle->LoadAsset(name);
        if (asset == nullptr) continue;
        const std::string& json = asset->kind() == Engine::AssetKind::Scene
                                      ? static_cast<const Engine::SceneAsset*>(asset)->json()
                                      : static_cast<const Engine::ObjectTemplate*>(asset)->json();
        try {
            Build(*Engine::TemplateDocument::Parse(json, name), scene);
        } catch (const Engine::ArgumentError&) {
            // not JSON, or not a template
        }
    }
    bundle->Unload(true);
    return 0;
}
