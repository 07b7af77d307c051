/*
 * Converts WAV or Ogg Vorbis bytes to interleaved 16-bit samples. DecodeSound picks the decoder by
 * signature; DecodeWav walks the chunks itself, while DecodeOgg runs CheckVorbisHeaders and then
 * pulls frames from stb_vorbis. Both hold the total number of values to the same limit and fill
 * the output only once no further check can fail.
 */
#include "engine/assets/SoundDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/assets/BundleLimits.h"
#include "engine/assets/VorbisCheck.h"

namespace Engine {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool Has(std::span<const std::uint8_t> d, std::size_t at, const char* tag) {
    return d.size() >= at + 4 && std::memcmp(d.data() + at, tag, 4) == 0;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

struct VorbisClose {
    void operator()(stb_vorbis* v) const noexcept { stb_vorbis_close(v); }
};

}  // namespace

bool DecodeSound(std::span<const std::uint8_t> data, DecodedSound& out, std::string& error) {
    // Bytes 4 to 7 hold the RIFF size, which is not compared with the file.
    if (Has(data, 0, "RIFF") && Has(data, 8, "WAVE")) return DecodeWav(data, out, error);
    if (Has(data, 0, "OggS")) return DecodeOgg(data, out, error);
    error = "not a WAV or OGG file";
    return false;
}

bool DecodeWav(std::span<const std::uint8_t> d, DecodedSound& out, std::string& error) {
    if (!Has(d, 0, "RIFF") || !Has(d, 8, "WAVE")) {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    // Skips "RIFF", the size and "WAVE". From here pos stays at or below d.size(), so the unsigned
    // subtractions in the loop do not wrap.
    std::size_t pos = 12;
    // Chunks: 4-byte id, 32-bit size, data padded to an even length. A size running past
    // the end (streaming writers leave it unset) is cut to what the file holds.
    while (d.size() - pos >= 8) {
        const std::uint8_t* head = d.data() + pos;
        const std::size_t avail = d.size() - pos - 8;
        const std::size_t size = std::min<std::size_t>(Le32(head + 4), avail);
        const std::uint8_t* body = head + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "damaged WAV file (short format chunk)";
                return false;
            }
            std::uint16_t tag = Le16(body);
            // An extensible format chunk carries its real format at offset 24, and needs at least
            // 40 bytes to hold the whole GUID.
            if (tag == kFormatExtensible && size >= 40) tag = Le16(body + 24);  // sub-format GUID's first field
            channels = Le16(body + 2);
            // Clamped before the cast so that a huge rate cannot turn negative; the range test
            // below then refuses it.
            rate = static_cast<int>(std::min<std::uint32_t>(Le32(body + 4), INT_MAX));
            blockAlign = Le16(body + 12);
            bits = Le16(body + 14);
            if (tag != kFormatPcm) {
                error = "unsupported WAV format (not PCM)";
                return false;
            }
            if (bits != 8 && bits != 16) {
                error = "unsupported WAV format (" + std::to_string(bits) + "-bit)";
                return false;
            }
            // Samples must be tightly packed: 16-bit stereo needs blockAlign 2 * 16 / 8 = 4. This
            // also makes blockAlign non-zero for the division in the data branch.
            if (channels < 1 || channels > BundleLimits::kMaxSoundChannels || rate < 1 ||
                rate > BundleLimits::kMaxSoundFrequency || blockAlign != channels * bits / 8) {
                error = "damaged WAV file (bad format chunk)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) {
                error = "damaged WAV file (data before format)";
                return false;
            }
            // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, or 4 values,
            // and the last 2 bytes are dropped.
            const std::size_t frames = size / static_cast<std::size_t>(blockAlign);
            const std::size_t values = frames * static_cast<std::size_t>(channels);
            if (values > BundleLimits::kMaxSoundValues) {
                error = "sound too long";
                return false;
            }
            out.channels = channels;
            out.frequency = rate;
            out.pcm.resize(values);
            if (bits == 16) {
                for (std::size_t i = 0; i < values; ++i)
                    out.pcm[i] = static_cast<std::int16_t>(Le16(body + 2 * i));
            } else {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                for (std::size_t i = 0; i < values; ++i)
                    out.pcm[i] = static_cast<std::int16_t>((static_cast<int>(body[i]) - 128) * 256);
            }
            // The first data chunk ends the walk; later chunks are ignored.
            return true;
        }
        // An odd size is followed by a pad byte, so size 5 advances by 14.
        pos += 8 + size + (size & 1);
        // The pad byte may be absent at the end of the file, which leaves pos one past it.
        if (pos > d.size()) break;
    }
    error = haveFormat ? "damaged WAV file (no data chunk)" : "damaged WAV file (no format chunk)";
    return false;
}

bool DecodeOgg(std::span<const std::uint8_t> d, DecodedSound& out, std::string& error) {
    if (d.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "OGG file too large";
        return false;
    }
    // Must come before the open call, because opening makes stb_vorbis parse these same headers.
    if (!CheckVorbisHeaders(d, error)) return false;
    int code = 0;
    std::unique_ptr<stb_vorbis, VorbisClose> v(
        stb_vorbis_open_memory(d.data(), static_cast<int>(d.size()), &code, nullptr));
    if (!v) {
        error = "damaged OGG stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    const int channels = info.channels;
    std::vector<std::int16_t> pcm;
    // Room for 4096 frames. The header check limits blocks to 2^13 = 8192 samples, and a Vorbis
    // packet yields at most half a block.
    std::vector<short> frame(static_cast<std::size_t>(channels) * 4096);
    for (;;) {
        const int n = stb_vorbis_get_frame_short_interleaved(v.get(), channels, frame.data(),
                                                             static_cast<int>(frame.size()));
        // Zero frames means there is nothing more to decode. A stream that yields no audio still
        // succeeds, with an empty pcm.
        if (n <= 0) break;
        // n counts frames, not values: 1024 frames of stereo are 2048 values.
        const std::size_t values = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
        // Tested before the insert, so pcm does not grow past the limit however long the stream
        // is.
        if (pcm.size() + values > BundleLimits::kMaxSoundValues) {
            error = "sound too long";
            return false;
        }
        pcm.insert(pcm.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(values));
    }
    out.channels = channels;
    out.frequency = static_cast<int>(info.sample_rate);
    out.pcm = std::move(pcm);
    return true;
}

}  // namespace Engine

