#pragma once
// Water ripples over the whole camera image: a post-process component on the camera's
// object that passes every finished frame through its material (the ripple shader,
// effects/RippleShader.h), with up to three ripples alive at once.
//
// Start builds the material's inputs: `gradTexture`, 2048 x 1 pixels holding `waveform`
// sampled at i / 2048 (the value in every channel), bound as "_GradTex" of a new material
// of the shader named `shader`. Every frame each droplet's time grows by the frame time
// (scaled) and UpdateShaderParameters() writes, with a = the camera's aspect ratio:
//   "_Drop1".."_Drop3"  (position.x * a, position.y, time, 0) of droplets 0, 1, 2
//   "_SeaLevel"         seaLevel
//   "_Reflection"       reflectionColor
//   "_Params1"          (a, 1, 1 / waveSpeed, 0)
//   "_Params2"          (1, 1 / a, refractionStrength, reflectionStrength)
// Emit(x, y) restarts the droplets in turn (droplet dropCount mod 3) at the normalised
// screen position (x, y), (0, 0) bottom-left. Without a camera in `c` ("error  it is null"
// is logged at start) the screen's aspect ratio is used. A shader name that the renderer
// does not know is logged once and the frame is shown unchanged.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"
#include "engine/templates/AnimationCurve.h"
#include "effects/RippleShader.h"

namespace Engine {
class Material;
class Texture2D;
}  // namespace Engine

namespace Orvane {

/// One ripple: where it started and how long ago.
struct Droplet {
    /// Normalised screen position, (0, 0) bottom-left.
    Engine::Vector2 position;
    /// Seconds since the ripple started; a new record starts long dead.
    float time = 1000.0f;
};

class RippleEffect : public Engine::Behaviour, public Engine::PostProcessEffect {
public:
    static constexpr int kDropletCount = 3;
    static constexpr int kGradientWidth = 2048;

    RippleEffect();
    ~RippleEffect() override;

    /// The default waveform: 11 keys with flat tangents, from 0.5 through a decaying swing
    /// back to 0.5.
    static Engine::AnimationCurve DefaultWaveform();

    Engine::Ref<Engine::Camera> c;
    float seaLevel = -1.0f;
    Engine::AnimationCurve waveform = DefaultWaveform();
    float refractionStrength = 0.5f;
    Engine::Color reflectionColor{0.5f, 0.5f, 0.5f, 1.0f};
    float reflectionStrength = 0.7f;
    float waveSpeed = 1.25f;
    /// The name of the shader in the renderer's shader library (scenes may name another).
    std::string shader = kRippleShaderName;
    std::vector<Droplet> droplets;
    Engine::Ref<Engine::Texture2D> gradTexture;
    std::shared_ptr<Engine::Material> material;
    float timer = 0.0f;  // kept for scenes that set it; not used
    int dropCount = 0;

    /// Starts a ripple at the normalised screen position (x, y).
    void Emit(float x, float y);
    void SetSeaLevel(float seaLevel_);
    /// Writes the droplets and settings into the material (nothing before start).
    void UpdateShaderParameters();

    void OnRenderImage(const Engine::PixelImage& source, Engine::PixelImage& destination) override;

protected:
    void Start() override;
    void Update() override;

private:
    /// Three droplet records, keeping the ones there are.
    void EnsureDroplets();
    float Aspect() const;

    std::unique_ptr<Engine::Texture2D> ownedGradient_;
    bool reportedMissingShader_ = false;
};

}  // namespace Orvane
