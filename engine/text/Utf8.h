#pragma once
// UTF-8 decoding and encoding for text layout. Decoding never fails: every byte that
// does not start a well-formed sequence (bad lead byte, truncated or overlong sequence,
// surrogate, value above U+10FFFF) becomes one U+FFFD replacement character.
#include <string>
#include <string_view>

namespace Engine {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace Engine
