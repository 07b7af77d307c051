/*
 * Sends one GET per attempt and checks the assembled bytes against the entry's digests, while
 * partial_ carries received bytes from one attempt to the next.
 */
#include "boot/FileAttempt.h"

#include <optional>

#include "boot/ContentSignature.h"

namespace Orvane {

std::shared_ptr<Engine::WebRequest> FileAttempt::Send(const DownloadContext& context) {
    request_ = Engine::WebRequest::Get(address_);
    // Must precede Send, because it sets the request up to continue from the held bytes.
    partial_.Prepare(*request_);
    request_->SetStallTimeout(context.stallTimeoutSeconds);
    request_->Send();
    return request_;
}

bool FileAttempt::Verified(const VersionFileInfo& entry, std::string& failure) {
    failure.clear();
    const bool complete = partial_.Finish(*request_);
    if (!complete) {
        if (request_->result() != Engine::WebRequestResult::Success) failure = request_->error();
        else failure = "the server's partial answer does not continue the file";
        return false;
    }
    // A digest that could not be computed is an empty optional, which is unequal to any string and
    // so counts as a mismatch.
    if (DigestOf(partial_.body()) != entry.md5) {
        failure = "received bytes do not match the manifest MD5";
        return false;  // nothing is held after a complete answer
    }
    if (!entry.sha256.empty() && ContentSignature::Sha256Hex(partial_.body()) != entry.sha256) {
        failure = "received bytes do not match the manifest SHA-256";
        return false;
    }
    return true;
}

std::uint64_t FileAttempt::bytesInFlight() const noexcept {
    std::uint64_t bytes = partial_.heldBytes();
    // Adds the request only while it runs, so bytes already held in partial_ are not counted
    // twice.
    if (request_ && !request_->IsDone()) bytes += request_->downloadedBytes();
    return bytes;
}

}  // namespace Orvane
