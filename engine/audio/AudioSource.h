#pragma once
// An audio channel of the scene: one clip that it plays, stops and reports as playing,
// with loop, mute and volume settings (the fields templates and scripts use: `clip`,
// `loop`, `mute`, `volume`, `playOnAwake`).
//
// Play() starts the clip from its beginning (again, when it was playing); without a clip
// it only stops. A non-looping clip stops by itself after its length of real time.
// Assigning a different clip stops the source. volume is kept within 0..1; mute silences
// without touching volume. A source that is disabled or inactive does not play: Play()
// there logs a warning, and disabling stops it. playOnAwake (default true) plays the
// clip each time the source becomes enabled. Sound goes through AudioSystem's back end.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {

class AudioSource : public Behaviour {
public:
    AudioSource() = default;

    Ref<SoundClip> clip() const noexcept { return clip_; }
    void SetClip(Ref<SoundClip> clip);

    bool loop() const noexcept { return loop_; }
    void SetLoop(bool loop);
    bool mute() const noexcept { return mute_; }
    void SetMute(bool mute);
    float volume() const noexcept { return volume_; }
    /// Clamped to 0..1 (NaN reads as 0).
    void SetVolume(float volume);

    bool playOnAwake = true;

    void Play();
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip while it plays (within the current loop), else 0.
    float time() const;
    /// The back end's voice of the last Play (0: none); for diagnostics and tests.
    VoiceId voice() const noexcept { return voice_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// The back end when this source's voice was started on it (null otherwise).
    AudioBackend* VoiceBackend() const;
    float HeardVolume() const noexcept { return mute_ ? 0.0f : volume_; }

    Ref<SoundClip> clip_;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    VoiceId voice_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace Engine
