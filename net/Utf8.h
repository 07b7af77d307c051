#pragma once
// Lenient UTF-8 decoding for text that arrives from the network.
#include <cstdint>
#include <span>
#include <string>

namespace Orvane::IO {

/// `bytes` as UTF-8 text with every ill-formed sequence replaced by U+FFFD: one
/// replacement per maximal ill-formed subpart (the Unicode recommended practice), so
/// valid text passes unchanged and the result is always valid UTF-8.
std::string DecodeUtf8Lossy(std::span<const std::uint8_t> bytes);

}  // namespace Orvane::IO
