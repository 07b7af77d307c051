/*
 * Turns a WAV or Ogg Vorbis file held in memory into interleaved signed 16-bit samples.
 * DecodeSound picks the decoder by signature. DecodeWav walks the RIFF chunks itself and converts
 * the first data chunk that follows a format chunk. DecodeOgg has CheckVorbisHeaders look at the
 * headers first, then lets vorbisfile read the bytes through the Memory callbacks and collects its
 * output block by block. Both fill the result only once nothing more can be refused, so a failed
 * call leaves it as it was.
 */
#include "engine/assets/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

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

// Tests for a four-character tag at an offset; data too short to hold it counts as no match, so
// callers need no length check of their own.
bool Has(std::span<const std::uint8_t> d, std::size_t at, const char* tag) {
    return d.size() >= at + 4 && std::memcmp(d.data() + at, tag, 4) == 0;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

/// The Ogg file in memory, read through vorbisfile's callbacks.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    // Read position, kept between 0 and the size of the data; MemoryRead relies on that when it
    // subtracts.
    std::size_t at = 0;
};

std::size_t MemoryRead(void* into, std::size_t size, std::size_t count, void* source) {
    auto& f = *static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    // Only whole items are handed out, as fread does: with 10 bytes left and items of 4, two items
    // (8 bytes) are copied. At the end of the data this gives 0, which vorbisfile takes as end of
    // file.
    const std::size_t n = std::min(count, (f.bytes.size() - f.at) / size);
    std::memcpy(into, f.bytes.data() + f.at, n * size);
    f.at += n * size;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto& f = *static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(f.bytes.size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f.at) : size;
    // The target is tested against the range before base and offset are added, so the sum cannot
    // overflow. Seeking exactly to the end is allowed; a refused seek leaves the position
    // unchanged.
    if (offset < -base || offset > size - base) return -1;
    f.at = static_cast<std::size_t>(base + offset);
    return 0;
}

// DecodeOgg refuses files above INT_MAX bytes, so the position fits a long even where that has 32
// bits.
long MemoryTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

/// An open vorbisfile decoder, cleared when it goes.
struct VorbisFile {
    OggVorbis_File file{};
    // Set only after ov_open_callbacks succeeds, because a failed open has already released what
    // it had set up.
    bool open = false;
    ~VorbisFile() {
        if (open) ov_clear(&file);
    }
};

}  // namespace

bool DecodeSound(std::span<const std::uint8_t> data, DecodedSound& out, std::string& error) {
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
    std::size_t pos = 12;
    // Chunks: 4-byte id, 32-bit size, data padded to an even length. A size running past
    // the end (streaming writers leave it unset) is cut to what the file holds.
    while (d.size() - pos >= 8) {
        const std::uint8_t* head = d.data() + pos;
        const std::size_t avail = d.size() - pos - 8;
        // Cutting the size to what is left keeps the reads from body within the data, whatever the
        // chunk header claims.
        const std::size_t size = std::min<std::size_t>(Le32(head + 4), avail);
        const std::uint8_t* body = head + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "damaged WAV file (short format chunk)";
                return false;
            }
            std::uint16_t tag = Le16(body);
            // The extensible format keeps the real format code in the sub-format field, 24 bytes
            // into the chunk, so a body of 40 bytes is required before looking there.
            if (tag == kFormatExtensible && size >= 40) tag = Le16(body + 24);  // sub-format GUID's first field
            channels = Le16(body + 2);
            // Clamped before the cast so that a rate above INT_MAX stays positive and is then
            // caught by the range check below.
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
            // The block size must agree with the other fields: stereo at 16 bits needs 2 * 16 / 8
            // = 4 bytes per frame. As it is then at least 1, the division by blockAlign in the
            // data branch is valid.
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
            // An incomplete last frame is dropped: 10 bytes with a block of 4 give 2 frames. An
            // empty data chunk succeeds with no samples.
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
                // 8-bit WAV samples are unsigned with silence at 128, so 128 becomes 0, 0 becomes
                // -32768 and 255 becomes 32512.
                for (std::size_t i = 0; i < values; ++i)
                    out.pcm[i] = static_cast<std::int16_t>((static_cast<int>(body[i]) - 128) * 256);
            }
            return true;
        }
        pos += 8 + size + (size & 1);
        // The padding byte of an odd last chunk may be absent, which puts pos one past the end;
        // without this stop the loop condition would wrap.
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
    if (!CheckVorbisHeaders(d, error)) return false;
    MemoryFile source{d};
    // The close callback is null because the bytes belong to the caller and there is nothing to
    // close.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    // Declared after source, so it is destroyed first and ov_clear runs while the memory file
    // still exists.
    VorbisFile v;
    if (const int code = ov_open_callbacks(&source, &v.file, nullptr, 0, callbacks); code != 0) {
        error = "damaged OGG stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    v.open = true;
    // A chained stream may change its layout part way: only the first link's is decoded.
    const vorbis_info* info = ov_info(&v.file, 0);
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels < 1 || channels > BundleLimits::kMaxSoundChannels || rate < 1 || rate > BundleLimits::kMaxSoundFrequency) {
        error = "damaged OGG stream (its headers differ from the first pages)";
        return false;
    }
    std::vector<std::int16_t> pcm;
    // Room for 4096 frames, which is 16384 bytes in stereo. ov_read may fill less, so the loop
    // goes by the count it returns.
    std::vector<char> chunk(4096 * sizeof(std::int16_t) * static_cast<std::size_t>(channels));
    for (;;) {
        int link = 0;
        const long got = ov_read(&v.file, chunk.data(), static_cast<int>(chunk.size()), 0, 2, 1, &link);
        if (got == OV_HOLE) continue;  // a gap in the data (lost pages): decoding resumes after it
        if (got < 0) {
            error = "damaged OGG stream (decoder error " + std::to_string(got) + ")";
            return false;
        }
        if (got == 0) break;
        const vorbis_info* now = ov_info(&v.file, link);
        // A later link with the same channels and rate is appended to the sound. The first one
        // that differs ends it, and what was decoded up to there is kept as a success.
        if (now->channels != channels || now->rate != rate) break;
        const std::size_t values = static_cast<std::size_t>(got) / sizeof(std::int16_t);
        // Tested before the buffer grows, so the decoded length stays bounded even when a small
        // file expands a great deal.
        if (pcm.size() + values > BundleLimits::kMaxSoundValues) {
            error = "sound too long";
            return false;
        }
        const std::size_t at = pcm.size();
        pcm.resize(at + values);
        std::memcpy(pcm.data() + at, chunk.data(), values * sizeof(std::int16_t));
    }
    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    out.pcm = std::move(pcm);
    return true;
}

}  // namespace Engine

