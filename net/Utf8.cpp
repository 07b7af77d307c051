#include "net/Utf8.h"

#include <cstddef>

namespace Orvane::IO {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

struct LeadInfo {
    int continuations;    // 0 for an ASCII byte, -1 for a byte that cannot start a sequence
    std::uint8_t low;     // allowed range of the first continuation byte
    std::uint8_t high;
};

LeadInfo Classify(std::uint8_t lead) noexcept {
    if (lead < 0x80) return {0, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
    if (lead == 0xE0) return {2, 0xA0, 0xBF};
    if (lead == 0xED) return {2, 0x80, 0x9F};  // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
    if (lead == 0xF0) return {3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
    if (lead == 0xF4) return {3, 0x80, 0x8F};  // nothing above U+10FFFF
    return {-1, 0, 0};
}

}  // namespace

std::string DecodeUtf8Lossy(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const LeadInfo info = Classify(bytes[i]);
        if (info.continuations == 0) {
            text.push_back(static_cast<char>(bytes[i++]));
            continue;
        }
        if (info.continuations < 0) {
            text += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; stop at the first that does not and
        // leave it for the next round.
        std::size_t end = i + 1;
        int taken = 0;
        while (taken < info.continuations && end < bytes.size()) {
            const std::uint8_t low = taken == 0 ? info.low : 0x80;
            const std::uint8_t high = taken == 0 ? info.high : 0xBF;
            if (bytes[end] < low || bytes[end] > high) break;
            ++end;
            ++taken;
        }
        if (taken == info.continuations)
            text.append(reinterpret_cast<const char*>(bytes.data() + i), end - i);
        else
            text += kReplacement;
        i = end;
    }
    return text;
}

}  // namespace Orvane::IO
