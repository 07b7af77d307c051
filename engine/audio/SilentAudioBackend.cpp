/*
 * Keeps a map from voice id to timeline and volume, in which a voice counts as playing for as long
 * as it has an entry. Play adds an entry, Stop and StopAll remove them, and Advance drops those
 * that have run out. Queries on an id without an entry give false or 0.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <iterator>

#include "engine/assets/Asset.h"

namespace Engine {

VoiceId SilentAudioBackend::Play(const SoundClip& clip, bool loop, float volume) {
    // Ids count up from 1 and are not handed out again after Stop, so a stale id finds nothing
    // rather than another voice.
    const VoiceId id = nextId_++;
    voices_[id] = Voice{VoiceTimeline(clip.length(), loop), volume};
    return id;
}

void SilentAudioBackend::Stop(VoiceId voice) { voices_.erase(voice); }
void SilentAudioBackend::StopAll() { voices_.clear(); }

const SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId voice) const {
    const auto it = voices_.find(voice);
    return it != voices_.end() ? &it->second : nullptr;
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

float SilentAudioBackend::Position(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v != nullptr ? v->timeline.position() : 0.0f;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

float SilentAudioBackend::Volume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v != nullptr ? v->volume : 0.0f;
}

void SilentAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.timeline.SetLoop(loop);
}

void SilentAudioBackend::Advance(float seconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        it->second.timeline.Advance(seconds);
        // erase returns the following iterator, so the walk goes on after a removal.
        it = it->second.timeline.playing() ? std::next(it) : voices_.erase(it);
    }
}

}  // namespace Engine
