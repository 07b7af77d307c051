/*
 * Feeds the ripple shader from a waveform curve and a small ring of droplet records, then runs
 * each camera frame through the resulting material. Start bakes the curve into a texture and
 * creates the material; before that, parameter updates do nothing and frames are copied as they
 * are. Emit touches only a droplet record, so a new ripple reaches the shader with the next
 * UpdateShaderParameters call, normally the one in Update.
 */
#include "effects/RippleEffect.h"

#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Vector4.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

namespace Orvane {

RippleEffect::RippleEffect() { EnsureDroplets(); }

// Defined here because deleting ownedGradient_ needs the complete Texture2D, which the header only
// forward-declares.
RippleEffect::~RippleEffect() = default;

// Key times are seconds since the ring front reached a point. The shader maps a value v to the
// height 2v - 1, so 1.0 is a full crest, 0.1 a trough of -0.8 and 0.5 calm.
Engine::AnimationCurve RippleEffect::DefaultWaveform() {
    return Engine::AnimationCurve({{0.0f, 0.5f},
                                   {0.05f, 1.0f},
                                   {0.15f, 0.1f},
                                   {0.25f, 0.8f},
                                   {0.35f, 0.3f},
                                   {0.45f, 0.6f},
                                   {0.55f, 0.4f},
                                   {0.65f, 0.55f},
                                   {0.75f, 0.46f},
                                   {0.85f, 0.52f},
                                   {0.99f, 0.5f}});
}

// `droplets` is public and may have been resized, so this runs before each indexed use. Added
// records have time 1000, far past the one-second wave, and draw nothing.
void RippleEffect::EnsureDroplets() {
    if (droplets.size() != kDropletCount) droplets.resize(kDropletCount);
}

void RippleEffect::Start() {
    if (!c) Engine::Log::Error("error  it is null");
    EnsureDroplets();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kGradientWidth) * 4);
    for (int i = 0; i < kGradientWidth; ++i) {
        const float value = waveform.Evaluate(static_cast<float>(i) / kGradientWidth);
        const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        // The clamp keeps the cast within a byte's range, and adding 0.5 rounds to nearest: 0.5
        // gives 127.5 + 0.5 = 128.
        const auto byte = static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
        for (int channel = 0; channel < 4; ++channel) pixels[static_cast<std::size_t>(i) * 4 + channel] = byte;
    }
    ownedGradient_ = std::make_unique<Engine::Texture2D>("RippleGradient", kGradientWidth, 1, std::move(pixels));
    gradTexture = ownedGradient_.get();
    // Only the built-in name is registered on demand; another unknown name is left for
    // OnRenderImage to report.
    if (Engine::ShaderLibrary::Find(shader) == nullptr && shader == kRippleShaderName) RegisterRippleShader();
    material = std::make_shared<Engine::Material>(shader);
    material->SetTexture("_GradTex", gradTexture);
    UpdateShaderParameters();
}

void RippleEffect::Update() {
    EnsureDroplets();
    const float dt = Engine::Time::deltaTime();
    for (Droplet& droplet : droplets) droplet.time += dt;
    UpdateShaderParameters();
}

float RippleEffect::Aspect() const {
    if (const Engine::Camera* camera = c.Get()) return camera->aspect();
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (runtime == nullptr || runtime->device().screenHeight <= 0) return 1.0f;
    return static_cast<float>(runtime->device().screenWidth) / static_cast<float>(runtime->device().screenHeight);
}

void RippleEffect::UpdateShaderParameters() {
    if (!material) return;
    EnsureDroplets();
    const float a = Aspect();
    const char* names[kDropletCount] = {"_Drop1", "_Drop2", "_Drop3"};
    for (int i = 0; i < kDropletCount; ++i) {
        const Droplet& d = droplets[static_cast<std::size_t>(i)];
        // Scaling x by the aspect ratio measures both axes in screen heights, which keeps rings
        // round: at aspect 0.45, x = 0.5 becomes 0.225.
        material->SetVector(names[i], Engine::Vector4(d.position.x * a, d.position.y, d.time, 0.0f));
    }
    material->SetFloat("_SeaLevel", seaLevel);
    material->SetColor("_Reflection", reflectionColor);
    // The third value is the ring's delay in seconds per screen height: speed 1.25 gives 0.8.
    material->SetVector("_Params1", Engine::Vector4(a, 1.0f, 1.0f / waveSpeed, 0.0f));
    material->SetVector("_Params2", Engine::Vector4(1.0f, 1.0f / a, refractionStrength, reflectionStrength));
}

// A fourth call reuses droplet 0 even if its ripple is still running. A dropCount of -1 gives (-1
// + 3) % 3 = 2.
void RippleEffect::Emit(float x, float y) {
    EnsureDroplets();
    // A negative count (set by a script) still picks one of the three.
    const int index = ((dropCount % kDropletCount) + kDropletCount) % kDropletCount;
    Droplet& droplet = droplets[static_cast<std::size_t>(index)];
    droplet.position = Engine::Vector2(x, y);
    droplet.time = 0.0f;
    ++dropCount;
}

void RippleEffect::SetSeaLevel(float seaLevel_) { seaLevel = seaLevel_; }

void RippleEffect::OnRenderImage(const Engine::PixelImage& source, Engine::PixelImage& destination) {
    // The name is looked up on every frame, so a shader registered later takes effect without a
    // restart.
    if (!material || Engine::ShaderLibrary::Find(material->shaderName()) == nullptr) {
        if (material && !reportedMissingShader_) {
            Engine::Log::Error("ripple: no shader named '" + material->shaderName() + "'; the frame is shown unchanged");
            reportedMissingShader_ = true;
        }
        Engine::Graphics::Blit(source, destination);
        return;
    }
    Engine::Graphics::Blit(source, destination, material.get());
}

}  // namespace Orvane
