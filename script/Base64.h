#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding), as the XXTEA text forms use it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);
/// Engine::ArgumentError "invalid Base64 text" for anything but well-formed padded Base64
/// (length a multiple of 4, alphabet characters only, '=' only at the end).
std::vector<std::uint8_t> Decode(std::string_view text);

}  // namespace Orvane::Base64
