/*
 * Describes the effects types to the reflection registry, so that scripts can reach them by name.
 * Each helper adds one area's types with their script paths and members. RegisterEffectsTypes is
 * the way in: it registers the script types first, opens the "effects" module and then runs the
 * helpers on the one shared Registry, including the two declared in EffectsRegistration.h.
 */
#include "effects/EffectsTypes.h"

#include <string>

#include "effects/ClickSound.h"
#include "effects/EffectsRegistration.h"
#include "effects/SoundPlayerManager.h"
#include "effects/SoundWaveEffect.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "script/ScriptTypes.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

// The clip cache `dict` reads in scripts as a table of tables (bundle -> clip name -> clip).
void RegisterSoundPlayer(Registry& r) {
    using Player = SoundPlayerManager;
    // The strings are the names scripts use, so a C++ member can be renamed as long as its string
    // stays, while changing a string breaks the scripts that use it. Instance is passed as a
    // function rather than a value, so no player has to exist at registration.
    r.Add<Player>("Orvane::SoundPlayerManager", TypeKind::Class)
        .ScriptPath("Host.Orvane.SoundPlayerManager")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Player>())
        .StaticProperty("Instance", [] { return Player::Instance(); })
        .Method("Startup", &Player::Startup)
        .Method("DestroySelf", &Player::DestroySelf)
        .Field("bgAudioSource", &Player::bgAudioSource)
        .Field("gameSourceList", &Player::gameSourceList)
        .Field("loopSound", &Player::loopSound)
        .Field("dict", &Player::dict)
        .Field("canPlayGameSound", &Player::canPlayGameSound)
        .Method("SetMute", &Player::SetMute, {"mute"})
        .Method("PlayMusic", &Player::PlayMusic, {"abName", "clipName"})
        .Method("PlayGameSound", &Player::PlayGameSound, {"abName", "clipName"})
        .Method("PlayLoopGameSound", &Player::PlayLoopGameSound, {"abName", "clipName"})
        .Method("StopLoopSound", &Player::StopLoopSound)
        .Method("GetIdleSource", &Player::GetIdleSource)
        .Method("StopSound", &Player::StopSound, {"clipName"})
        .Method("PlayClicp",
                [](Player& player, Engine::AudioSource* source, Engine::SoundClip* clip, const std::string& clipName) {
                    // The lambda fixes what scripts see: two plain pointers and a string go in and
                    // nothing comes back, whatever PlayClicp itself returns.
                    player.PlayClicp(source, clip, clipName);
                },
                {"source", "clip", "clipName"})
        .Method("IsPlayBgMusic", &Player::IsPlayBgMusic, {"isPlay"})
        .Method("Dispose", &Player::Dispose)
        .Field("curAbName", &Player::curAbName)
        .Method("AddAudioClip", &Player::AddAudioClip, {"abName", "clipName", "clip"})
        .Method("GetAudioClip", &Player::GetAudioClip, {"abName", "clipName"})
        .Method("PlayBgMusic", &Player::PlayBgMusic, {"clip", "clipName"})
        .Method("PlayLoopSound", &Player::PlayLoopSound, {"clip", "clipName"})
        .Method("PlaySound", &Player::PlaySound, {"clip", "clipName"})
        .Method("OnBgLoad", &Player::OnBgLoad, {"clip", "clipName"})
        .Method("OnGameSoundLoad", &Player::OnGameSoundLoad, {"clip", "clipName"})
        .Method("OnGameLoopSoundLoad", &Player::OnGameLoopSoundLoad, {"clip", "clipName"});
}

void RegisterClickSound(Registry& r) {
    // Both enums go in ahead of ClickSound, whose Trigger and UISound fields have these types. The
    // values come from the enumerators, so PointerUp is registered as 4, the code that scenes
    // store, and not by its place in the list.
    r.Add<UIPlaySoundTrigger>("Orvane::UIPlaySoundTrigger", TypeKind::Enum)
        .ScriptPath("Host.Orvane.UIPlaySoundTrigger")
        .EnumValue("PointerClick", UIPlaySoundTrigger::PointerClick)
        .EnumValue("PointerDown", UIPlaySoundTrigger::PointerDown)
        .EnumValue("PointerUp", UIPlaySoundTrigger::PointerUp);
    r.Add<UISoundMode>("Orvane::UISoundMode", TypeKind::Enum)
        .ScriptPath("Host.Orvane.UISoundMode")
        .EnumValue("click", UISoundMode::click)
        .EnumValue("confirm", UISoundMode::confirm)
        .EnumValue("cancel", UISoundMode::cancel)
        .EnumValue("close", UISoundMode::close);
    // The pointer handlers are not listed, so this registration gives scripts the two settings but
    // not the event calls.
    r.Add<ClickSound>("Orvane::ClickSound", TypeKind::Class)
        .ScriptPath("Host.Orvane.ClickSound")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<ClickSound>())
        .Field("Trigger", &ClickSound::Trigger)
        .Field("UISound", &ClickSound::UISound);
}

void RegisterSoundWave(Registry& r) {
    // Three calls are exposed and no fields, so scripts can start and stop the effect but not tune
    // it through this entry.
    r.Add<SoundWaveEffect>("Orvane::SoundWaveEffect", TypeKind::Class)
        .ScriptPath("Host.Orvane.SoundWaveEffect")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<SoundWaveEffect>())
        .Method("PlayEffect", &SoundWaveEffect::PlayEffect)
        .Method("StopEffect", &SoundWaveEffect::StopEffect)
        .Method("Play", &SoundWaveEffect::Play);
}

}  // namespace

void RegisterEffectsTypes() {
    RegisterScriptTypes();
    Registry& r = Registry::Instance();
    // A false return ends the call before this function adds any type. A helper for a new area
    // belongs below this check, since above it the helper would run before the module is opened.
    if (!r.BeginModule("effects")) return;
    RegisterSoundPlayer(r);
    RegisterClickSound(r);
    RegisterSoundWave(r);
    RegisterFlyTypes(r);
    RegisterVisualEffectTypes(r);
}

}  // namespace Orvane
