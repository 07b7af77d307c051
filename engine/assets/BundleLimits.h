#pragma once
// Bounds the bundle reader puts on everything it reads, so that no file (damaged or
// hostile) can make it allocate without limit. Engine internal.
#include <cstddef>
#include <cstdint>

namespace Engine::BundleLimits {

/// Largest bundle.json accepted.
inline constexpr std::uint64_t kMaxIndexBytes = 64ull << 20;
/// Most assets one bundle index may list.
inline constexpr std::size_t kMaxAssets = 1u << 20;
/// Largest uncompressed zip entry read.
inline constexpr std::uint64_t kMaxEntryBytes = 1ull << 30;
/// Deflate expands at most about 1032:1; a larger stated size is a lie.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;
/// Image sides (PNG/JPEG) above this are refused before decoding.
inline constexpr int kMaxImageSide = 16384;
/// Pixels a compressed image can hold per byte of file at most (1-bit PNG rows packed
/// through deflate at its best ratio); a header declaring more is refused before decoding.
inline constexpr std::uint64_t kMaxImagePixelsPerByte = 8 * kMaxDeflateRatio + 64;
/// Sound clips: channels, frames per second, and decoded int16 values (128 MiB).
inline constexpr int kMaxSoundChannels = 8;
inline constexpr int kMaxSoundFrequency = 384000;
inline constexpr std::uint64_t kMaxSoundValues = 1ull << 26;

}  // namespace Engine::BundleLimits
