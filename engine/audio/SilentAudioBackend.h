#pragma once
// The audio back end without a device: every voice is a timeline that frame time moves
// along, so a non-looping voice stops being played once its clip's length of real time
// has passed and a looping one plays on. The default back end of headless runs and tests.
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceTimeline.h"

namespace Engine {

class SilentAudioBackend final : public AudioBackend {
public:
    std::string_view name() const noexcept override { return "silent"; }
    VoiceId Play(const SoundClip& clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    float Volume(VoiceId voice) const override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Advance(float seconds) override;

private:
    struct Voice {
        VoiceTimeline timeline;
        float volume = 1.0f;
    };
    const Voice* Find(VoiceId voice) const;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
};

}  // namespace Engine
