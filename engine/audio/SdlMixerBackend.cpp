/*
 * Plays sound clips through SDL2_mixer, one mixer channel per voice. OpenSdlMixerBackend opens the
 * device and hands its actual format to the back end; Play then converts a clip to that format,
 * wraps the samples in a chunk and files the voice under a new id. Channels get reused, so later
 * calls look the voice up and check that its channel still holds its chunk. Advance moves the
 * timelines on and drops the voices that have ended.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/VoiceTimeline.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int kDeviceFrequency = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kChunkSamples = 1024;
constexpr int kInitialMixChannels = 16;

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const noexcept { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend(int frequency, Uint16 format, int channels) : frequency_(frequency), format_(format), channels_(channels) {
        mixChannels_ = Mix_AllocateChannels(kInitialMixChannels);
    }
    // The order matters: channels stop before their samples are freed, and the chunks are freed
    // while the mixer is still open. The last call balances the SDL_InitSubSystem in
    // OpenSdlMixerBackend.
    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        voices_.clear();  // the chunks go before the device closes
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view name() const noexcept override { return "sdl-mixer"; }

    VoiceId Play(const SoundClip& clip, bool loop, float volume) override {
        Voice voice;
        if (!Convert(clip, voice.pcm)) return 0;
        if (voice.pcm.empty()) return 0;  // nothing to hear: the voice has already ended
        // The quick-load call does not copy the samples, so the chunk is valid only as long as
        // voice.pcm keeps its buffer.
        voice.chunk.reset(Mix_QuickLoad_RAW(voice.pcm.data(), static_cast<Uint32>(voice.pcm.size())));
        if (!voice.chunk) {
            Log::Error("Audio: cannot make a mixer chunk of '" + clip.name() + "': " + Mix_GetError());
            return 0;
        }
        int channel = Mix_PlayChannel(-1, voice.chunk.get(), loop ? -1 : 0);
        // The first time this happens the count goes from 16 to 32, and the second attempt can
        // take one of the new channels. Voices already playing keep theirs.
        if (channel < 0) {  // every channel busy: add as many again
            mixChannels_ = Mix_AllocateChannels(std::max(kInitialMixChannels, mixChannels_ * 2));
            channel = Mix_PlayChannel(-1, voice.chunk.get(), loop ? -1 : 0);
        }
        if (channel < 0) {
            Log::Error("Audio: cannot play '" + clip.name() + "': " + Mix_GetError());
            return 0;
        }
        Mix_Volume(channel, MixVolume(volume));
        voice.channel = channel;
        voice.timeline = VoiceTimeline(clip.length(), loop);
        const VoiceId id = nextId_++;
        // Moving the voice hands over the vector's buffer without relocating it, so the chunk that
        // is already playing still points at valid samples.
        voices_.emplace(id, std::move(voice));
        return id;
    }

    void Stop(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        // If the voice has ended and its channel now plays another chunk, halting it would cut off
        // that other voice.
        if (OnChannel(it->second)) Mix_HaltChannel(it->second.channel);
        voices_.erase(it);
    }

    void StopAll() override {
        Mix_HaltChannel(-1);
        voices_.clear();
    }

    bool IsPlaying(VoiceId id) const override {
        const Voice* v = Find(id);
        // Both tests are needed: a channel can still report its last chunk after that chunk has
        // finished, and a busy channel may be playing someone else's.
        return v != nullptr && OnChannel(*v) && Mix_Playing(v->channel) != 0;
    }

    float Position(VoiceId id) const override { return IsPlaying(id) ? Find(id)->timeline.position() : 0.0f; }

    void SetVolume(VoiceId id, float volume) override {
        if (IsPlaying(id)) Mix_Volume(Find(id)->channel, MixVolume(volume));
    }

    float Volume(VoiceId id) const override {
        if (!IsPlaying(id)) return 0.0f;
        // A volume of -1 only queries the channel and changes nothing.
        return static_cast<float>(Mix_Volume(Find(id)->channel, -1)) / MIX_MAX_VOLUME;
    }

    void SetLoop(VoiceId id, bool loop) override {
        // A playing chunk's loop count is fixed; the timeline follows so that time() stays sensible.
        if (auto it = voices_.find(id); it != voices_.end()) it->second.timeline.SetLoop(loop);
    }

    // The timeline supplies only the position; the mixer decides when a voice is over. Erasing an
    // ended voice frees its chunk and samples, and its id then reads as not playing.
    void Advance(float seconds) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            it->second.timeline.Advance(seconds);
            it = IsPlaying(it->first) ? std::next(it) : voices_.erase(it);
        }
    }

private:
    struct Voice {
        std::vector<Uint8> pcm;  // device format; the chunk points into it
        // Declared after pcm so that it is destroyed first: the chunk is freed before the samples
        // it points to.
        ChunkPtr chunk;
        int channel = -1;
        VoiceTimeline timeline;
    };

    const Voice* Find(VoiceId id) const {
        const auto it = voices_.find(id);
        return it != voices_.end() ? &it->second : nullptr;
    }
    /// Whether the voice's channel still holds its chunk (a finished channel is reused).
    static bool OnChannel(const Voice& v) { return v.channel >= 0 && Mix_GetChunk(v.channel) == v.chunk.get(); }

    /// The clip's int16 PCM in the device's format, rate and channel count.
    bool Convert(const SoundClip& clip, std::vector<Uint8>& out) const {
        const std::vector<std::int16_t>& pcm = clip.pcm();
        if (pcm.empty()) {
            out.clear();
            return true;
        }
        SDL_AudioCVT cvt;
        const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.frequency(),
                                            format_, static_cast<Uint8>(channels_), frequency_);
        if (built < 0) {
            Log::Error("Audio: cannot convert '" + clip.name() + "' (" + std::to_string(clip.channels()) + " channels, " +
                       std::to_string(clip.frequency()) + " Hz): " + SDL_GetError());
            return false;
        }
        const std::size_t bytes = pcm.size() * sizeof(std::int16_t);
        // SDL converts in place, so the buffer must hold the largest intermediate size, which is
        // len_mult times the source bytes.
        out.assign(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)), 0);
        std::memcpy(out.data(), pcm.data(), bytes);
        // Zero means the clip already matches the device, so the copied samples are used as they
        // are.
        if (built == 0) {
            out.resize(bytes);
            return true;
        }
        cvt.buf = out.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("Audio: cannot convert '" + clip.name() + "': " + SDL_GetError());
            return false;
        }
        // Cuts the buffer to the bytes really produced. Mono 16-bit at 22050 Hz played on a 16-bit
        // stereo device at 44100 Hz ends up about four times its source size.
        out.resize(static_cast<std::size_t>(cvt.len_cvt));
        return true;
    }

    int frequency_;
    Uint16 format_;
    int channels_;
    int mixChannels_ = 0;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
};

}  // namespace

// Each failure path undoes the steps that had succeeded, in reverse order, so a failed open leaves
// neither the device nor the audio subsystem held.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kDeviceFrequency, MIX_DEFAULT_FORMAT, kDeviceChannels, kChunkSamples) != 0) {
        error = std::string("Mix_OpenAudio: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // Clips are converted to what the mixer reports here, not to the constants requested above,
    // since the opened format may differ.
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        error = std::string("Mix_QuerySpec: ") + Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerBackend>(frequency, format, channels);
}

}  // namespace Engine
