#pragma once
// The runtime's audio service: owns the one audio back end that every AudioSource plays
// through and moves it on once per frame (input phase, real time).
//
//     AudioSystem& audio = AudioSystem::Current();   // Runtime::Current().Subsystem<AudioSystem>()
//     if (!audio.UseSdlMixer()) { /* no device: the silent back end stays */ }
//
// The silent back end is the default; the host picks the mixer when it has a device.
// Replacing the back end stops every voice of the old one (sources then read as not
// playing). Main thread only.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class Runtime;

class AudioSystem {
public:
    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current runtime's audio system (made on first use).
    static AudioSystem& Current();

    AudioBackend& backend() noexcept { return *backend_; }
    /// Installs `backend` (null: a new silent one) after stopping the old one's voices.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// Opens the audio device and switches to SDL2_mixer channels. False, with a warning
    /// naming the reason, when no device opens; the current back end then stays.
    bool UseSdlMixer();
    /// Switches (back) to the silent back end.
    void UseSilent() { SetBackend(nullptr); }

    /// Changes with every SetBackend; a voice started under another generation is gone.
    std::uint64_t generation() const noexcept { return generation_; }

private:
    Runtime& runtime_;
    std::unique_ptr<AudioBackend> backend_;
    std::uint64_t generation_ = 1;
    int hook_ = 0;
};

}  // namespace Engine
