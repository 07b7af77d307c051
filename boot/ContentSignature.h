#pragma once
// Signed content manifests: Ed25519 signatures over the exact bytes of a version's
// "versions.csv", and the SHA-256 digests a signed manifest carries per file.
//
// Text forms (all ASCII):
//   public key       base64 of the 32 raw key bytes (config.txt "contentPublicKey")
//   signature file   "versions.csv.sig" beside the manifest: base64 of the 64 signature
//                    bytes, white space around it ignored
//   private key      a PEM file ("-----BEGIN PRIVATE KEY-----", PKCS #8), as
//                    `openssl genpkey -algorithm ed25519` writes it; only the content tool
//                    reads it, and nothing here ever logs or returns its bytes
//   SHA-256          64 lower-case hexadecimal digits
//
// OpenSSL stays behind this header.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Orvane::ContentSignature {

using PublicKey = std::array<std::uint8_t, 32>;

/// The file name of a manifest's signature, beside it.
inline constexpr std::string_view kSignatureFileName = "versions.csv.sig";

/// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);
inline std::string Sha256Hex(std::string_view text) {
    return Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
/// Whether `text` is 64 lower-case hexadecimal digits.
bool IsSha256Hex(std::string_view text);

/// The key in its text form; none when `text` is not base64 of exactly 32 bytes.
std::optional<PublicKey> ParsePublicKey(std::string_view text);

/// Checks `signatureText` (a signature file's content) over `message`. None when it is a
/// valid signature by `key`; otherwise why not ("is not base64 of a 64-byte signature",
/// "does not match the manifest").
std::optional<std::string> VerifyProblem(const PublicKey& key, std::string_view message,
                                         std::string_view signatureText);

// ---- the content tool's side ----------------------------------------------------------------

/// Makes a key pair: writes the private key to `privateKeyFile` (PEM, mode 0600, never
/// over an existing file) and returns the public key's text form. Raises
/// std::runtime_error naming the file when it cannot be written.
std::string GenerateKeyPair(const std::filesystem::path& privateKeyFile);

/// A private key read from its PEM file, held in OpenSSL's memory only.
class SigningKey {
public:
    /// Raises std::runtime_error naming the file (never its content) when it is not an
    /// Ed25519 private key.
    explicit SigningKey(const std::filesystem::path& file);
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    /// The matching public key's text form.
    std::string PublicKeyText() const;
    /// The signature file's content for `message`: base64 of the signature and "\n".
    std::string Sign(std::string_view message) const;

private:
    void* key_ = nullptr;  // EVP_PKEY
};

}  // namespace Orvane::ContentSignature
