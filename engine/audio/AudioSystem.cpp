#include "engine/audio/AudioSystem.h"

#include <string>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime), backend_(std::make_unique<SilentAudioBackend>()) {
    // Input phase: the time of the frame just begun passed while the voices played.
    hook_ = runtime_.AddFrameHook(FramePhase::Input, [this] { backend_->Advance(runtime_.clock().unscaledDeltaTime); });
}

AudioSystem::~AudioSystem() {
    runtime_.RemoveFrameHook(hook_);
    backend_->StopAll();
}

AudioSystem& AudioSystem::Current() { return Runtime::Current().Subsystem<AudioSystem>(); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_->StopAll();
    backend_.reset();  // closes a device before another one may open
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    ++generation_;
}

bool AudioSystem::UseSdlMixer() {
    if (backend_->name() == "sdl-mixer") return true;  // the device is open already
    std::string error;
    std::unique_ptr<AudioBackend> mixer = OpenSdlMixerBackend(error);
    if (!mixer) {
        Log::Warning("Audio: no audio device (" + error + "); sound stays silent");
        return false;
    }
    SetBackend(std::move(mixer));
    Log::Info("Audio: playing through SDL2_mixer");
    return true;
}

}  // namespace Engine
