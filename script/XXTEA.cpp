/*
 * Encrypts and decrypts byte strings by packing them into 32-bit words, mixing the words in place
 * and unpacking them again. Encrypt stores the byte count as an extra last word before mixing;
 * Decrypt recovers that word and uses it both to check the result and to cut off the padding. The
 * text and Base64 overloads only convert their arguments or results around these two. Nothing is
 * kept between calls.
 */
#include "script/XXTEA.h"

#include <array>

#include "script/Base64.h"

namespace Security {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;
using Words = std::vector<std::uint32_t>;
using Key = std::array<std::uint32_t, 4>;

XXTEA::ByteView View(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// Rounds up to whole words: 5 bytes give 2 data words, plus a third holding 5 when withLength is
// set.
Words ToWords(XXTEA::ByteView data, bool withLength) {
    Words words((data.size() + 3) / 4 + (withLength ? 1 : 0), 0);
    for (std::size_t i = 0; i < data.size(); ++i) words[i / 4] |= std::uint32_t{data[i]} << (8 * (i % 4));
    if (withLength) words.back() = static_cast<std::uint32_t>(data.size());
    return words;
}

// The caller must keep length within 4 * words.size(), since the index is not checked here.
XXTEA::Bytes ToBytes(const Words& words, std::size_t length) {
    XXTEA::Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

Key FitKey(XXTEA::ByteView key) {
    Key words{};
    for (std::size_t i = 0; i < key.size() && i < 16; ++i) words[i / 4] |= std::uint32_t{key[i]} << (8 * (i % 4));
    return words;
}

std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void Encipher(Words& v, const Key& k) {
    const std::size_t n = v.size();
    if (n < 2) return;
    // Short inputs get more passes: 3 words give 6 + 17 = 23, and more than 52 words give 6.
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    std::uint32_t y = 0;
    while (rounds-- > 0) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            // z takes the updated word, so each change feeds into the next word.
            z = v[p] += Mx(sum, y, z, p, e, k);
        }
        // p has reached n - 1 here; the last word's right neighbour wraps round to v[0], already
        // changed in this pass.
        y = v[0];
        z = v[n - 1] += Mx(sum, y, z, p, e, k);
    }
}

void Decipher(Words& v, const Key& k) {
    const std::size_t n = v.size();
    if (n < 2) return;
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    // Starts from the sum Encipher ended on; the unsigned product wraps just as the repeated
    // additions did.
    std::uint32_t sum = rounds * kDelta;
    std::uint32_t y = v[0];
    std::uint32_t z = 0;
    while (rounds-- > 0) {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = n - 1;
        // Undoes a pass from the last word down, so that each step sees the same neighbours
        // Encipher used: y already restored, z not yet.
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

// Keeps a failed decryption (none) distinct from an empty text.
std::optional<std::string> AsText(std::optional<XXTEA::Bytes> bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

XXTEA::Bytes XXTEA::Encrypt(ByteView data, ByteView key) {
    if (data.empty()) return {};
    Words words = ToWords(data, true);
    Encipher(words, FitKey(key));
    return ToBytes(words, words.size() * 4);
}

XXTEA::Bytes XXTEA::Encrypt(std::string_view data, std::string_view key) { return Encrypt(View(data), View(key)); }

std::string XXTEA::EncryptToBase64String(ByteView data, ByteView key) { return Orvane::Base64::Encode(Encrypt(data, key)); }

std::string XXTEA::EncryptToBase64String(std::string_view data, std::string_view key) {
    return EncryptToBase64String(View(data), View(key));
}

std::optional<XXTEA::Bytes> XXTEA::Decrypt(ByteView data, ByteView key) {
    if (data.empty()) return Bytes{};
    // The length word is already inside the encrypted data, so none is added.
    Words words = ToWords(data, false);
    Decipher(words, FitKey(key));
    const std::int64_t n = static_cast<std::int64_t>(words.size()) * 4;
    // Read as signed, so a length word with its top bit set turns negative and is rejected.
    const std::int64_t m = static_cast<std::int32_t>(words.back());
    if (m < 0 || m < n - 7 || m > n - 4) return std::nullopt;  // a 4-byte input allows -3..0
    return ToBytes(words, static_cast<std::size_t>(m));
}

std::optional<XXTEA::Bytes> XXTEA::Decrypt(ByteView data, std::string_view key) { return Decrypt(data, View(key)); }

std::optional<XXTEA::Bytes> XXTEA::DecryptBase64String(std::string_view data, ByteView key) {
    return Decrypt(Orvane::Base64::Decode(data), key);
}

std::optional<XXTEA::Bytes> XXTEA::DecryptBase64String(std::string_view data, std::string_view key) {
    return DecryptBase64String(data, View(key));
}

std::optional<std::string> XXTEA::DecryptToString(ByteView data, ByteView key) { return AsText(Decrypt(data, key)); }

std::optional<std::string> XXTEA::DecryptToString(ByteView data, std::string_view key) {
    return DecryptToString(data, View(key));
}

std::optional<std::string> XXTEA::DecryptBase64StringToString(std::string_view data, ByteView key) {
    return AsText(DecryptBase64String(data, key));
}

std::optional<std::string> XXTEA::DecryptBase64StringToString(std::string_view data, std::string_view key) {
    return DecryptBase64StringToString(data, View(key));
}

}  // namespace Security
