#pragma once
// XXTEA (Corrected Block TEA) over byte arrays, with the data length kept in an extra word.
//
//   auto sealed = Security::XXTEA::Encrypt(bytes, key);         // 4 x (words + 1) bytes
//   auto opened = Security::XXTEA::Decrypt(sealed, key);        // none: wrong key or damaged
//
// Data is packed into little-endian 32-bit words (the last zero-padded) followed by a word
// holding its length in bytes; the key is fitted to 16 bytes (zero-padded or cut) and read
// as four little-endian words; delta 0x9E3779B9, 6 + 52 / n cycles. Decrypt checks the
// length word: it must lie between 4n - 7 and 4n - 4 for 4n bytes, else none. Empty data
// passes through both directions unchanged. Text data and keys are their UTF-8 bytes; the
// text results are the decrypted bytes as text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Security {

class XXTEA {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    XXTEA() = delete;

    static Bytes Encrypt(ByteView data, ByteView key);
    static Bytes Encrypt(std::string_view data, std::string_view key);
    static std::string EncryptToBase64String(ByteView data, ByteView key);
    static std::string EncryptToBase64String(std::string_view data, std::string_view key);

    static std::optional<Bytes> Decrypt(ByteView data, ByteView key);
    static std::optional<Bytes> Decrypt(ByteView data, std::string_view key);
    /// Engine::ArgumentError for text that is not Base64.
    static std::optional<Bytes> DecryptBase64String(std::string_view data, ByteView key);
    static std::optional<Bytes> DecryptBase64String(std::string_view data, std::string_view key);
    static std::optional<std::string> DecryptToString(ByteView data, ByteView key);
    static std::optional<std::string> DecryptToString(ByteView data, std::string_view key);
    static std::optional<std::string> DecryptBase64StringToString(std::string_view data, ByteView key);
    static std::optional<std::string> DecryptBase64StringToString(std::string_view data, std::string_view key);
};

}  // namespace Security
