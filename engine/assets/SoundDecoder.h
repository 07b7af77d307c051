#pragma once
// Sound decoding to interleaved signed 16-bit PCM: WAV (RIFF, PCM 8- or 16-bit) read by
// a small parser here, OGG Vorbis through libvorbisfile (after CheckVorbisHeaders). The
// format is told by the file's signature. Decoded length is bounded by BundleLimits.
// Engine internal.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

struct DecodedSound {
    int channels = 0;
    int frequency = 0;
    std::vector<std::int16_t> pcm;  // frames * channels values
};

/// Decodes `data`; false with `error` set ("not a WAV or OGG file", "unsupported WAV
/// format (24-bit)", "damaged OGG stream (...)", ...).
bool DecodeSound(std::span<const std::uint8_t> data, DecodedSound& out, std::string& error);

bool DecodeWav(std::span<const std::uint8_t> data, DecodedSound& out, std::string& error);
bool DecodeOgg(std::span<const std::uint8_t> data, DecodedSound& out, std::string& error);

}  // namespace Engine
