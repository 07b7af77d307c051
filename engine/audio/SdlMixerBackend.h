#pragma once
// The audio back end on SDL2_mixer channels: each voice is a clip converted to the
// device's format and played as a chunk on a free channel (channels are added when all
// are busy). Looping voices loop forever (-1); volume maps to the channel volume; the
// playing state is read from the mixer. SDL stays inside SdlMixerBackend.cpp.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace Engine {

/// Opens the audio device (SDL audio subsystem + Mix_OpenAudio) and returns the back end,
/// which closes the device when destroyed; null with `error` set when no device opens.
/// With SDL_AUDIODRIVER=dummy this works without a sound card.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error);

}  // namespace Engine
