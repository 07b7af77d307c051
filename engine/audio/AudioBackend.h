#pragma once
// The device side of audio: voices that play one sound clip each.
//
// AudioSystem owns exactly one back end; audio sources start, stop and adjust voices
// through it. Two back ends exist: SilentAudioBackend (no device: tracks each voice's
// playing state and position from the frame time, so headless runs and tests behave as
// with sound) and the SDL2_mixer back end (AudioSystem::UseSdlMixer). Main thread only.
#include <cstdint>
#include <string_view>

namespace Engine {

class SoundClip;

/// Names one started voice; 0 is "no voice". Ids are never reused by a back end.
using VoiceId = std::uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// "silent", "sdl-mixer".
    virtual std::string_view name() const noexcept = 0;

    /// Starts `clip` from its beginning at `volume` (0..1, mute already applied). A
    /// looping voice plays until stopped; another one ends after the clip's length.
    /// 0 when the voice could not start (the reason is logged).
    virtual VoiceId Play(const SoundClip& clip, bool loop, float volume) = 0;
    /// Stops the voice; unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
    /// Stops every voice.
    virtual void StopAll() = 0;

    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Seconds into the clip (within one loop); 0 for a voice that is not playing.
    virtual float Position(VoiceId voice) const = 0;

    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// The volume the voice is heard at (0 for a voice that is not playing).
    virtual float Volume(VoiceId voice) const = 0;
    /// Changes whether a playing voice loops. A back end that cannot change it while the
    /// voice plays applies it from the next Play (the mixer back end).
    virtual void SetLoop(VoiceId voice, bool loop) = 0;

    /// Called once per frame with the real (unscaled) time since the last frame.
    virtual void Advance(float seconds) = 0;
};

}  // namespace Engine
