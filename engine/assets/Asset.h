#pragma once
// Assets: the typed objects an asset bundle hands out (engine/assets/AssetBundle.h).
//
// Every asset is an engine Object owned by the bundle it was loaded from; callers hold
// Ref<T>. An asset's name is its file name without the last extension ("keno_ball06"
// for "assets/ui/keno/keno_ball06.png"); path() is the full asset path from the bundle
// index. When its bundle is unloaded without its objects the asset lives on, owned by
// the engine's bundle registry, and bundle() reads null. Destroy(asset) frees an asset
// through whoever owns it. Main thread only.
//
// Kinds and their bundle index names:
//   TextAsset       "text"      raw bytes, also readable as text
//   Texture2D       "texture"   PNG or JPEG decoded to RGBA8, rows top first
//   Sprite          "sprite"    a rectangle of a texture of the same bundle, with a pivot
//   SoundClip       "sound"     WAV (PCM 8/16-bit) or OGG Vorbis decoded to interleaved int16
//   ObjectTemplate  "template"  object template JSON text (the template loader parses it)
//   SceneAsset      "scene"     scene JSON text
//   SkeletonData    "skeleton"  skeletal animation data, raw bytes
//   BundleManifest  "manifest"  every bundle's direct dependencies
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

class AssetBundle;
class AssetBundleRegistry;

enum class AssetKind : std::uint8_t {
    TextAsset,
    Texture,
    Sprite,
    SoundClip,
    ObjectTemplate,
    Scene,
    SkeletonData,
    BundleManifest,
};

/// The kind's name in a bundle index: "text", "texture", "sprite", "sound", "template",
/// "scene", "skeleton", "manifest".
std::string_view AssetKindName(AssetKind kind);
/// Parses an index kind name (exact, lower case); nullopt when unknown.
std::optional<AssetKind> ParseAssetKind(std::string_view name);

/// The file name of `path` without its last extension: the asset's name.
std::string AssetNameFromPath(std::string_view path);

class Asset : public Object {
public:
    ~Asset() override;

    AssetKind kind() const noexcept { return kind_; }
    /// The bundle this asset was loaded from; null once that bundle was unloaded without
    /// its objects (or for an asset that never came from a bundle).
    AssetBundle* bundle() const noexcept { return bundle_; }
    /// The full asset path ("assets/luabytes/start/lua/gamemain.lua.bytes").
    const std::string& path() const noexcept { return path_; }

    /// Frees this asset through its bundle or the registry (Destroy / DestroyImmediate).
    bool ReleaseFromOwner() override;

protected:
    Asset(AssetKind kind, std::string path);

private:
    friend class AssetBundle;
    friend class AssetBundleRegistry;
    AssetKind kind_;
    std::string path_;
    AssetBundle* bundle_ = nullptr;
    AssetBundleRegistry* registry_ = nullptr;  // set while the registry owns the asset
};

/// Raw bytes of a file packed as text (scripts, configuration, CSV).
class TextAsset final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::TextAsset;
    TextAsset(std::string path, std::string bytes) : Asset(kKind, std::move(path)), bytes_(std::move(bytes)) {}

    std::span<const std::uint8_t> bytes() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
    }
    /// The same bytes as text (no decoding: UTF-8 stays UTF-8).
    const std::string& text() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

/// A decoded image: width x height RGBA8 pixels, row 0 at the top.
class Texture2D final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Texture;
    Texture2D(std::string path, int width, int height, std::vector<std::uint8_t> rgba)
        : Asset(kKind, std::move(path)), width_(width), height_(height), pixels_(std::move(rgba)) {}

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    /// width * height * 4 bytes (R, G, B, A), rows top first.
    const std::vector<std::uint8_t>& pixels() const noexcept { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

/// A rectangle of a texture (many sprites share one atlas texture).
///
/// rect() is in texture pixels with (x, y) the rectangle's top-left pixel, in the
/// texture's row order (row 0 at the top). pivot() is normalised within the rectangle
/// with (0, 0) at its bottom-left and (1, 1) at its top-right, as a RectTransform pivot.
class Sprite final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Sprite;
    Sprite(std::string path, Ref<Texture2D> texture, Rect rect, Vector2 pivot)
        : Asset(kKind, std::move(path)), texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

    /// The atlas texture; null once that texture has been freed.
    Ref<Texture2D> texture() const noexcept { return texture_; }
    Rect rect() const noexcept { return rect_; }
    Vector2 pivot() const noexcept { return pivot_; }

private:
    Ref<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
};

/// Decoded audio: interleaved signed 16-bit PCM.
class SoundClip final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::SoundClip;
    SoundClip(std::string path, int channels, int frequency, std::vector<std::int16_t> pcm)
        : Asset(kKind, std::move(path)), channels_(channels), frequency_(frequency), pcm_(std::move(pcm)) {}

    int channels() const noexcept { return channels_; }
    /// Sample frames per second.
    int frequency() const noexcept { return frequency_; }
    /// Sample frames (samples per channel).
    int samples() const noexcept { return channels_ > 0 ? static_cast<int>(pcm_.size() / channels_) : 0; }
    /// Duration in seconds.
    float length() const noexcept {
        return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f;
    }
    /// samples() * channels() values, channel-interleaved.
    const std::vector<std::int16_t>& pcm() const noexcept { return pcm_; }

private:
    int channels_;
    int frequency_;
    std::vector<std::int16_t> pcm_;
};

/// An object template's JSON text; the template loader turns it into scene objects.
class ObjectTemplate final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::ObjectTemplate;
    ObjectTemplate(std::string path, std::string json) : Asset(kKind, std::move(path)), json_(std::move(json)) {}
    const std::string& json() const noexcept { return json_; }

private:
    std::string json_;
};

/// A scene's JSON text (a list of root templates).
class SceneAsset final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Scene;
    SceneAsset(std::string path, std::string json) : Asset(kKind, std::move(path)), json_(std::move(json)) {}
    const std::string& json() const noexcept { return json_; }

private:
    std::string json_;
};

/// Skeletal animation data, kept as the packed bytes.
class SkeletonData final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::SkeletonData;
    SkeletonData(std::string path, std::string bytes) : Asset(kKind, std::move(path)), bytes_(std::move(bytes)) {}
    std::span<const std::uint8_t> bytes() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
    }
    const std::string& text() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

/// The build manifest: each bundle's direct dependencies, in the order written.
///
/// JSON form: {"bundles": {"a": ["b", "c"], "b": [], ...}}. Names are exact (case
/// matters). A dependency need not have an entry of its own (it then has none).
class BundleManifest final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::BundleManifest;
    using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;
    BundleManifest(std::string path, Entries entries);

    /// Parses the JSON form; null with `error` set when it is malformed.
    static std::unique_ptr<BundleManifest> Parse(std::string path, std::string_view json, std::string& error);

    /// Every bundle named as a key, in manifest order.
    std::vector<std::string> GetAllAssetBundles() const;
    /// The bundle's own list (empty for an unknown bundle).
    std::vector<std::string> GetDirectDependencies(const std::string& bundleName) const;
    /// Every bundle reachable through dependencies, depth first in manifest order
    /// (a dependency, then its own dependencies, then the next one), each once, the
    /// bundle itself never; cycles end where they meet a bundle already listed.
    std::vector<std::string> GetAllDependencies(const std::string& bundleName) const;

private:
    const std::vector<std::string>* Find(const std::string& bundleName) const;
    Entries entries_;
    std::unordered_map<std::string, std::size_t> index_;  // bundle name -> entries_ position
};

/// The kind of an asset class: KindOf<Sprite>() == AssetKind::Sprite.
template <class T>
constexpr AssetKind KindOf() {
    return T::kKind;
}

}  // namespace Engine
