/*
 * Publishes the ripple and blink effect types to the reflection registry, so that their fields and
 * methods can be reached by name at run time. RegisterVisualEffectTypes is the only entry point
 * visible outside; it registers the ripple shader, then passes one registry through both helpers,
 * which chain each type's members onto its builder.
 */
#include "effects/ClickEmit.h"
#include "effects/EffectsRegistration.h"
#include "effects/PlayBlink.h"
#include "effects/RippleEffect.h"
#include "effects/RippleShader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

void RegisterRipple(Registry& r) {
    // Droplet is added as a plain struct with its own script path and default constructor, whereas
    // the components below go through AddBehaviourType.
    r.Add<Droplet>("Orvane::Droplet", TypeKind::Struct)
        .ScriptPath("Host.Orvane.Droplet")
        .Constructor<>()
        .Field("position", &Droplet::position)
        .Field("time", &Droplet::time);
    // Each string is paired by hand with a member pointer. Removing a member breaks the build
    // here, but a mistyped string still compiles and merely changes the name that lookups must
    // use. The names in braces follow the order of the method's parameters.
    Engine::AddBehaviourType<RippleEffect>(r, "Orvane", "RippleEffect")
        .Field("c", &RippleEffect::c)
        .Field("seaLevel", &RippleEffect::seaLevel)
        .Field("waveform", &RippleEffect::waveform)
        .Field("refractionStrength", &RippleEffect::refractionStrength)
        .Field("reflectionColor", &RippleEffect::reflectionColor)
        .Field("reflectionStrength", &RippleEffect::reflectionStrength)
        .Field("waveSpeed", &RippleEffect::waveSpeed)
        .Field("shader", &RippleEffect::shader)
        .Field("droplets", &RippleEffect::droplets)
        .Field("gradTexture", &RippleEffect::gradTexture)
        .Field("material", &RippleEffect::material)
        .Field("timer", &RippleEffect::timer)
        .Field("dropCount", &RippleEffect::dropCount)
        .Method("Emit", &RippleEffect::Emit, {"x", "y"})
        .Method("SetSeaLevel", &RippleEffect::SetSeaLevel, {"seaLevel_"})
        .Method("UpdateShaderParameters", &RippleEffect::UpdateShaderParameters);
    Engine::AddBehaviourType<ClickEmit>(r, "Orvane", "ClickEmit")
        .Field("ripple", &ClickEmit::ripple)
        .Field("x", &ClickEmit::x)
        .Field("y", &ClickEmit::y);
}

void RegisterBlink(Registry& r) {
    // Animation events find their receiver methods through the registry, so Play and ChangeScale
    // can be called from a clip by exactly these names.
    Engine::AddBehaviourType<PlayBlink>(r, "Orvane", "PlayBlink")
        .Field("timeInterval", &PlayBlink::timeInterval)
        .Field("blinkCount", &PlayBlink::blinkCount)
        .Field("curBlickCount", &PlayBlink::curBlickCount)
        .Field("endShow", &PlayBlink::endShow)
        .Field("one", &PlayBlink::one)
        .Field("animator", &PlayBlink::animator)
        .Method("Play", &PlayBlink::Play)
        .Method("ChangeScale", &PlayBlink::ChangeScale);
}

}  // namespace

void RegisterVisualEffectTypes(Registry& r) {
    RegisterRippleShader();
    RegisterRipple(r);
    RegisterBlink(r);
}

}  // namespace Orvane
