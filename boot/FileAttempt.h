#pragma once
// One content file fetched across attempts, shared by the download transfers: each
// attempt is a GET with the pass's stall time-out that resumes what an interrupted
// attempt received (Engine::PartialDownload); a complete file must have the entry's MD5
// and, when the entry carries one, its SHA-256.
//
//   FileAttempt fetch(address);
//   co_await fetch.Send(context);
//   if (fetch.Verified(entry)) Store(fetch.body());
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "boot/DownloadContext.h"
#include "boot/VersionFileInfo.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/WebRequest.h"

namespace Orvane {

class FileAttempt {
public:
    explicit FileAttempt(std::string address) : address_(std::move(address)) {}

    /// Starts an attempt; the returned request is what to wait for.
    std::shared_ptr<Engine::WebRequest> Send(const DownloadContext& context);
    /// After the attempt's request is done: whether it delivered the whole file with the
    /// entry's MD5 (and SHA-256, when the entry has one); when not, `failure` says why (bytes of a broken transfer are held
    /// for the next attempt when the server can resume them).
    bool Verified(const VersionFileInfo& entry, std::string& failure);
    /// The verified file (valid until the next attempt).
    std::span<const std::uint8_t> body() const noexcept { return partial_.body(); }

    /// Bytes received of the file so far: held from broken attempts plus the running one.
    std::uint64_t bytesInFlight() const noexcept;
    const std::string& address() const noexcept { return address_; }

private:
    std::string address_;
    Engine::PartialDownload partial_;
    std::shared_ptr<Engine::WebRequest> request_;
};

}  // namespace Orvane
