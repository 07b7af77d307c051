/*
 * Converts between UTF-8 bytes and UTF-32 code points in both directions. Decoding walks the bytes
 * once, building one candidate per lead byte and accepting it only after the length, continuation
 * and range checks. Encoding sends each code point through AppendUtf8, which applies the same
 * range limits, so neither direction can produce a surrogate or a value above U+10FFFF.
 */
#include "engine/text/Utf8.h"

namespace Engine {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // An upper bound: each code point pushed uses up at least one byte.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80u) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            cp = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            cp = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            cp = lead & 0x07u;
            minimum = 0x10000;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; ok && k < length; ++k) {
            if (!IsContinuation(p[i + static_cast<std::size_t>(k)])) ok = false;
            else cp = (cp << 6) | (p[i + static_cast<std::size_t>(k)] & 0x3Fu);
        }
        // `minimum` rejects overlong forms: C0 80 decodes to 0, below 0x80, so it yields two
        // replacement characters, one per byte.
        if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacementChar);
            ++i;  // resynchronise on the next byte
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so an invalid value is written as the three bytes EF
    // BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    // Only a lower bound, exact for ASCII; other text makes the string grow.
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

}  // namespace Engine
