/*
 * Turns a source's settings into calls on the audio back end for the one voice it last started.
 * Play stores the voice id with the back end's generation, and later calls go through
 * VoiceBackend, which yields nothing once either is out of date. Settings are stored first, so
 * they also apply to the next Play.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

// Voice ids mean something only to the back end that issued them. A voice started under generation
// 1 is ignored once SetBackend moves to 2, where the same id could belong to another source.
AudioBackend* AudioSource::VoiceBackend() const {
    if (voice_ == 0) return nullptr;
    Runtime* runtime = Runtime::TryCurrent();
    AudioSystem* audio = runtime != nullptr ? runtime->FindSubsystem<AudioSystem>() : nullptr;
    if (audio == nullptr || audio->generation() != generation_) return nullptr;
    return &audio->backend();
}

void AudioSource::SetClip(Ref<SoundClip> clip) {
    // Reassigning the same live clip leaves its voice playing.
    if (clip == clip_ && !clip_.IsDangling()) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (AudioBackend* backend = VoiceBackend()) backend->SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (AudioBackend* backend = VoiceBackend()) backend->SetVolume(voice_, HeardVolume());
}

void AudioSource::SetVolume(float volume) {
    // NaN fails the comparison and becomes 0; 1.5 becomes 1.
    volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (AudioBackend* backend = VoiceBackend()) backend->SetVolume(voice_, HeardVolume());
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source '" + name() + "'");
        return;
    }
    Stop();
    SoundClip* clip = clip_.Get();
    if (clip == nullptr) return;
    AudioSystem& audio = AudioSystem::Current();
    voice_ = audio.backend().Play(*clip, loop_, HeardVolume());
    generation_ = audio.generation();
}

void AudioSource::Stop() {
    if (AudioBackend* backend = VoiceBackend()) backend->Stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    const AudioBackend* backend = VoiceBackend();
    return backend != nullptr && backend->IsPlaying(voice_);
}

float AudioSource::time() const {
    const AudioBackend* backend = VoiceBackend();
    return backend != nullptr ? backend->Position(voice_) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace Engine
