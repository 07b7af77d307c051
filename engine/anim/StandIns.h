#pragma once
// Minimal engine types that screens and scripts name but that the host does not draw
// or simulate: they hold the state their users set, so templates load and scripts run.
//
//   LineRenderer         a polyline's points, widths and colours
//   SkinnedMeshRenderer  the bounds of a skinned mesh
//   Light                colour and intensity (Behaviour: has the enabled flag)
//   AnimatorController   a named set of clips; a value that templates and scripts hold
//   SpriteAtlas          the sprites cut from one texture of a bundle, found by name
//   SystemInfo           the device's identity, read from the current device profile
//   Resources            the built-in resource loader; the host ships no built-in
//                        resources, so Load finds nothing
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Renderer.h"
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace Engine {

class AssetBundle;

class LineRenderer final : public Renderer {
public:
    LineRenderer() = default;

    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const noexcept { return static_cast<int>(positions_.size()); }
    /// Grows with zero points or drops points from the end; negative counts read as 0.
    void SetPositionCount(int count);
    /// ArgumentError when index is outside [0, positionCount).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    /// Replaces every point.
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const noexcept { return positions_; }

private:
    std::vector<Vector3> positions_;
};

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    Bounds localBounds;
    bool updateWhenOffscreen = false;
};

class Light final : public Behaviour {
public:
    Light() = default;

    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;
};

/// A named set of animation clips. The host plays clips through Animator directly; the
/// controller is kept so that screens and scripts that pass one around keep working.
struct AnimatorController {
    std::string name;
    std::vector<AnimationClip> animationClips;
};

/// The sprites of one atlas texture. Sprites keep weak references: one freed with its
/// bundle drops out of GetSprite and spriteCount.
class SpriteAtlas {
public:
    SpriteAtlas() = default;
    SpriteAtlas(std::string name, std::vector<Ref<Sprite>> sprites) : name_(std::move(name)), sprites_(std::move(sprites)) {}

    /// Every sprite asset of `bundle` cut from the texture asset matching `textureName`
    /// (full path or name), in index order; null when the bundle has no such texture.
    static std::shared_ptr<SpriteAtlas> FromBundle(AssetBundle& bundle, const std::string& textureName);

    const std::string& name() const noexcept { return name_; }
    /// Live sprites.
    int spriteCount() const;
    /// The live sprite whose name is `name` (exact, as asset names are stored); null when none.
    Sprite* GetSprite(const std::string& name) const;

private:
    std::string name_;
    std::vector<Ref<Sprite>> sprites_;
};

/// Device identity from the current runtime's device profile; profile fields left empty
/// read as desktop values. Memory, processor and graphics values are fixed so that a run
/// behaves the same on every machine.
class SystemInfo {
public:
    static std::string deviceModel();
    static std::string deviceName();
    static std::string deviceUniqueIdentifier();
    static std::string operatingSystem();
    /// Megabytes.
    static int systemMemorySize();
    static int processorCount();
    static std::string graphicsDeviceName();
};

class Resources {
public:
    /// Always null: there are no built-in resources (bundles hold every asset).
    static Object* Load(const std::string& path);
    /// Nothing to unload; bundles free their own assets.
    static void UnloadUnusedAssets() {}
};

}  // namespace Engine
