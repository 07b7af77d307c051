// Fuzz target: everything the asset bundle reader takes from outside. Each input is tried
// as bundle.json text, as bundle manifest JSON, as an image and a sound file, and as a
// whole bundle archive whose every asset is then loaded as every kind. None of it may
// crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleIndex.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/assets/SoundDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

class NullSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

Engine::Runtime& QuietRuntime() {
    static const bool silenced = [] {
        Engine::Log::AddSink(std::make_shared<NullSink>());
        return true;
    }();
    (void)silenced;
    static Engine::Runtime runtime;
    return runtime;
}

constexpr Engine::AssetKind kKinds[] = {
    Engine::AssetKind::TextAsset, Engine::AssetKind::Texture,     Engine::AssetKind::Sprite,
    Engine::AssetKind::SoundClip, Engine::AssetKind::ObjectTemplate, Engine::AssetKind::Scene,
    Engine::AssetKind::SkeletonData, Engine::AssetKind::BundleManifest,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietRuntime();
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;

    Engine::BundleIndex index;
    Engine::ParseBundleIndex(text, index, error);

    if (auto manifest = Engine::BundleManifest::Parse("assetbundlemanifest", text, error))
        for (const auto& name : manifest->GetAllAssetBundles()) manifest->GetAllDependencies(name);

    Engine::DecodedImage image;
    Engine::DecodeImage(bytes, image, error);
    Engine::DecodedSound sound;
    Engine::DecodeSound(bytes, sound, error);

    if (Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromMemory({data, data + size}, "fuzz")) {
        for (const auto& name : bundle->GetAllAssetNames())
            for (const auto kind : kKinds) bundle->LoadAsset(name, kind);
        bundle->Unload(true);
    }
    return 0;
}
