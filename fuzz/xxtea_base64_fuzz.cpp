// Fuzz target: Base64 text and XXTEA sealed data from outside. Base64 decoding either refuses
// with ArgumentError or gives bytes that encode to text of the same length which decodes to
// the same bytes (unused low bits of the last character may differ, as decoders accept). XXTEA decryption of
// any bytes under any key gives nothing or at most as many bytes, and what it seals it opens
// again. The first input byte gives the key length (0..31); the key follows, then the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "script/Base64.h"
#include "script/XXTEA.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto bytes = Orvane::Base64::Decode(text);
        const std::string again = Orvane::Base64::Encode(bytes);
        if (again.size() != text.size() || Orvane::Base64::Decode(again) != bytes) std::abort();
    } catch (const Engine::ArgumentError&) {
    }
    if (size == 0) return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::span<const std::uint8_t> key(data + 1, keyLength);
    const std::span<const std::uint8_t> sealed(data + 1 + keyLength, size - 1 - keyLength);
    using Security::XXTEA;
    if (const auto opened = XXTEA::Decrypt(sealed, key); opened && opened->size() > sealed.size()) std::abort();
    const auto resealed = XXTEA::Encrypt(sealed, key);
    const auto reopened = XXTEA::Decrypt(resealed, key);
    if (!reopened || !std::equal(reopened->begin(), reopened->end(), sealed.begin(), sealed.end())) std::abort();
    try {
        XXTEA::DecryptBase64StringToString(std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()),
                                           key);
    } catch (const Engine::ArgumentError&) {
    }
    return 0;
}
