#pragma once
// A certificate authority made by a test or benchmark (OpenSSL), and server certificates
// for the HTTPS content server (ContentServerOptions): one it signs for "localhost" and
// 127.0.0.1, and three that a client trusting only it must refuse (a wrong host name, an
// expired one, and one from a CA it does not know).
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "e2e/ContentServer.h"

namespace E2e {

namespace fs = std::filesystem;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

inline constexpr long kDay = 24 * 3600;

inline KeyPtr NewKey() { return KeyPtr(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) throw std::runtime_error(std::string("TestPki: bad extension ") + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

/// A certificate for `key` named `cn`, valid from `fromSeconds` to `toSeconds` around now,
/// signed by `issuer` (self-signed when null) with `issuerKey`.
inline CertPtr MakeCertificate(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                        long fromSeconds, long toSeconds, const std::string& altNames = "") {
    static long serial = 1;
    CertPtr cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
    }
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) throw std::runtime_error("TestPki: signing failed");
    return cert;
}

inline void WritePem(const fs::path& file, X509* cert) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) throw std::runtime_error("TestPki: cannot write " + file.string());
    PEM_write_X509(out, cert);
    std::fclose(out);
}

inline void WritePem(const fs::path& file, EVP_PKEY* key) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) throw std::runtime_error("TestPki: cannot write " + file.string());
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
}

/// A certificate authority of the test and server certificates it (or a stranger) signs.
class TestPki {
public:
    explicit TestPki(std::filesystem::path folder) : folder_(std::move(folder)) {
        fs::create_directories(folder_);
        ca_ = MakeCertificate(caKey_.get(), "Orvane Test CA", nullptr, caKey_.get(), true, -kDay, 30 * kDay);
        WritePem(caFile(), ca_.get());
        stranger_ = MakeCertificate(strangerKey_.get(), "Somebody Else CA", nullptr, strangerKey_.get(), true, -kDay,
                                    30 * kDay);
    }
    fs::path caFile() const { return folder_ / "ca.pem"; }

    enum class Kind { Good, WrongHost, Expired, UnknownCa };
    /// Writes a server certificate and key of `kind`; returns the server options.
    ContentServerOptions Server(Kind kind) {
        const std::string stem = "server" + std::to_string(static_cast<int>(kind));
        KeyPtr key = NewKey();
        const bool stranger = kind == Kind::UnknownCa;
        const std::string names = kind == Kind::WrongHost ? "DNS:content.example.org" : "DNS:localhost,IP:127.0.0.1";
        const long from = kind == Kind::Expired ? -10 * kDay : -kDay;
        const long to = kind == Kind::Expired ? -kDay : 30 * kDay;
        CertPtr cert = MakeCertificate(key.get(), "localhost", stranger ? stranger_.get() : ca_.get(),
                                       stranger ? strangerKey_.get() : caKey_.get(), false, from, to, names);
        ContentServerOptions options;
        options.certificateFile = (folder_ / (stem + ".pem")).string();
        options.keyFile = (folder_ / (stem + ".key")).string();
        WritePem(options.certificateFile, cert.get());
        WritePem(options.keyFile, key.get());
        return options;
    }

private:
    fs::path folder_;
    KeyPtr caKey_ = NewKey();
    KeyPtr strangerKey_ = NewKey();
    CertPtr ca_{nullptr, &X509_free};
    CertPtr stranger_{nullptr, &X509_free};
};

}  // namespace E2e
