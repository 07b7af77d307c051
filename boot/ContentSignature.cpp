/*
 * Signs and checks manifests with Ed25519 through OpenSSL, and computes SHA-256 digests as hex.
 * The content tool makes a key pair, keeps the private half in a PEM file and loads it as a
 * SigningKey to sign; checking needs the public key and the signature, both passed around as
 * base64 text. ParsePublicKey and VerifyProblem decode that text through FromBase64, the
 * counterpart of Base64. Malformed text gives an empty result or a problem text, while failures in
 * making keys or signing throw.
 */
#include "boot/ContentSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace Orvane::ContentSignature {
namespace {

constexpr std::size_t kSignatureBytes = 64;

// OpenSSL's free functions serve as deleters, so that an early return or a throw still releases
// the object.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string Base64(std::span<const std::uint8_t> bytes) {
    // Four characters per started group of three bytes: 32 bytes give 44 characters, 64 give 88.
    // EVP_EncodeBlock also writes a terminating NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

/// The bytes of strict base64 text (padded, no white space inside); none otherwise.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                              c == '/';
        // Padding is accepted in the last two places, and a "=" in the first of them needs another
        // after it: "QQ==" and "QUI=" pass, "QQ=Q" does not.
        const bool padding = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alphabet && !padding) return std::nullopt;
    }
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    std::size_t pad = 0;
    if (text.ends_with("==")) pad = 2;
    else if (text.ends_with('=')) pad = 1;
    // EVP_DecodeBlock counts padding as zero bytes, which are cut off here: 44 characters with one
    // "=" decode to 33 bytes and leave 32; 88 with two decode to 66 and leave 64.
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string PublicText(EVP_PKEY* key) {
    PublicKey raw{};
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, raw.data(), &length) != 1 || length != raw.size())
        throw std::runtime_error("the key has no Ed25519 public half");
    return Base64(raw);
}

}  // namespace

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 could not be computed");
    std::string out;
    out.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

// Uppercase digits are refused, so accepted text can be compared directly with what Sha256Hex
// returns.
bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<PublicKey> ParsePublicKey(std::string_view text) {
    const std::optional<std::vector<std::uint8_t>> bytes = FromBase64(text);
    // The size has to match before the copy, which reads a full key's length from the decoded
    // bytes.
    if (!bytes || bytes->size() != PublicKey{}.size()) return std::nullopt;
    PublicKey key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    return key;
}

// An empty result means the signature matches; otherwise the text says what is wrong.
std::optional<std::string> VerifyProblem(const PublicKey& key, std::string_view message,
                                         std::string_view signatureText) {
    const std::optional<std::vector<std::uint8_t>> signature = FromBase64(signatureText);
    if (!signature || signature->size() != kSignatureBytes)
        return std::string("is not base64 of a 64-byte Ed25519 signature");
    const Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const MdCtx ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 hashes internally; for the same reason the whole message
    // goes in with one call instead of in pieces.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return std::string("cannot be checked (the signature library failed)");
    const int ok = EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                                    reinterpret_cast<const unsigned char*>(message.data()), message.size());
    // A mismatch gives 0 and other errors may give a negative value, so anything but 1 counts as a
    // failure.
    if (ok != 1) return std::string("does not match the manifest (not made by the content key, or either was changed)");
    return std::nullopt;
}

// ---- the content tool's side ----------------------------------------------------------------

std::string GenerateKeyPair(const std::filesystem::path& privateKeyFile) {
    const std::string name = privateKeyFile.string();
    EVP_PKEY* made = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    const bool ok = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &made) == 1;
    // Freed before the result is tested, so that the throw below leaks nothing; a null context is
    // accepted.
    EVP_PKEY_CTX_free(ctx);
    const Pkey key(made);
    if (!ok || !key) throw std::runtime_error("no Ed25519 key could be made");

    const Bio memory(BIO_new(BIO_s_mem()));
    if (!memory || PEM_write_bio_PrivateKey(memory.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("the private key could not be encoded");
    char* pem = nullptr;
    // The pointer leads into the BIO's own buffer, so `memory` must stay alive until the write
    // loop is done.
    const long pemLength = BIO_get_mem_data(memory.get(), &pem);

    // Owner-only from the first byte on, and never over a key that exists.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(name + " cannot be created: " + std::strerror(errno));
    // The umask can take bits away from the mode given to open; this sets exactly 0600.
    bool written = ::fchmod(fd, 0600) == 0;
    int error = written ? 0 : errno;
    for (long done = 0; written && done < pemLength;) {
        const ssize_t n = ::write(fd, pem + done, static_cast<std::size_t>(pemLength - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            // Saved at once, since close and unlink may change errno before the message is built.
            // A write of zero bytes sets no errno, so EIO stands for it.
            error = n < 0 ? errno : EIO;
        } else {
            done += n;
        }
    }
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    ::close(fd);
    // A partial file is removed; left in place, it would make the next attempt fail on O_EXCL.
    if (!written) {
        ::unlink(name.c_str());
        throw std::runtime_error(name + " cannot be written: " + std::strerror(error));
    }
    return PublicText(key.get());
}

SigningKey::SigningKey(const std::filesystem::path& file) {
    const std::string name = file.string();
    const Bio bio(BIO_new_file(name.c_str(), "r"));
    if (!bio) throw std::runtime_error(name + " cannot be read: " + std::strerror(errno));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        // The destructor does not run when the constructor throws, so the key is freed here; null
        // is accepted.
        EVP_PKEY_free(key);
        throw std::runtime_error(name + " is not an Ed25519 private key (PEM, as orvane-pack keygen writes)");
    }
    key_ = key;
}

SigningKey::~SigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

std::string SigningKey::PublicKeyText() const { return PublicText(static_cast<EVP_PKEY*>(key_)); }

std::string SigningKey::Sign(std::string_view message) const {
    std::uint8_t signature[kSignatureBytes];
    std::size_t length = sizeof signature;
    const MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        length != sizeof signature)
        throw std::runtime_error("the manifest could not be signed");
    // The 64 signature bytes become 88 characters plus the newline, which FromBase64 trims before
    // it checks the length.
    return Base64(std::span(signature, length)) + "\n";
}

}  // namespace Orvane::ContentSignature
