#pragma once
// One file of the initial download: fetches it, checks its MD5 against the manifest entry,
// stores it in the data folder and records it in the in-memory data-folder manifest,
// retrying a failed attempt up to `retryCount` times (31 attempts in all) after growing
// waits of curRetryCount x 10 ms (0, 10, 20 ... 290 ms) of real time (RetryWait). An
// attempt times out only when no byte arrives for the context's stall time-out, and
// resumes what a broken attempt received when the server allows (FileAttempt).
//
// An attempt fails on a network or HTTP error, on bytes whose digest differs from the
// entry's, and on a file that cannot be stored (disk full, no permission); a failed
// attempt never touches the stored file or the manifest. Once the file has arrived intact,
// the attempts left only try to store it again (no new request). A version or path that would
// leave the content server's platform root, the package folder or the data folder is
// refused without any request and reported as failed.
// Exactly one result is reported per StartDownLoad, never inside the call itself.
#include <cstdint>
#include <functional>
#include <memory>

#include "boot/DownloadContext.h"
#include "boot/EUpdateError.h"
#include "boot/FileAttempt.h"
#include "boot/VersionFileInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class InitDownLoadGameTask : public Engine::Behaviour {
public:
    using SizeReceiver = std::function<void(std::uint64_t bytes)>;
    using ResultReceiver = std::function<void(const VersionFileInfoPtr& entry, EUpdateError error)>;

    /// True from the start until the file finally fails; informational.
    bool busy = false;
    /// Byte count of the received file.
    std::uint64_t curDownLoadSize = 0;
    SizeReceiver onDownloadSize;
    VersionFileInfoPtr fileInfo;
    ResultReceiver onDownLoadResult;
    /// Retries after the first attempt.
    std::int32_t retryCount = 30;
    /// Retries made so far.
    std::int32_t curRetryCount = 0;

    void SetEvent(ResultReceiver result, SizeReceiver size);
    /// Starts the download of `entry` on this object (which must be active), with the
    /// addresses, folders and manifest of `context`.
    void StartDownLoad(VersionFileInfoPtr entry, std::shared_ptr<DownloadContext> context);

    /// Wait before retry number `retry` (counted from 0): retry x 0.01 s.
    static float GetRetryWaitTime(std::int32_t retry) { return static_cast<float>(retry) * 0.01f; }

    /// Bytes of the file received so far while it is being fetched; 0 otherwise.
    std::uint64_t bytesInFlight() const noexcept;

private:
    Engine::Task DownLoad();

    std::shared_ptr<DownloadContext> context_;
    std::unique_ptr<FileAttempt> fetch_;
};

}  // namespace Orvane
