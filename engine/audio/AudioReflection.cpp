// Reflection registration of the audio layer's script- and template-visible types.
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// Describes AudioSource to the type registry so scripts and templates can create and drive it. The
// clip, loop, mute and volume properties write through their setters, so a change made by
// reflection reaches a running voice as a C++ call does. playOnAwake is a plain field, read only
// when the source is enabled.
void RegisterAudioTypes(Registry& r) {
    r.Add<AudioSource>("Engine::AudioSource", TypeKind::Class)
        .ScriptPath("Host.Engine.AudioSource")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<AudioSource>())
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("time", &AudioSource::time)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace Engine
