#pragma once
// One file of a sub-game download: fetches it from the content server, checks its MD5
// against the manifest entry, stores it in the data folder and records it in the in-memory
// data-folder manifest. A failed attempt (network or HTTP error, wrong bytes, a file that
// cannot be stored) is retried after GetRetryWaitTime(curReconnectCount) of real time
// (0.1 s, 0.2 s ... 1.0 s; RetryWait), 11 attempts in all; an attempt times out only when
// it stalls and resumes what a broken one received (FileAttempt); then the file is reported as failed and
// the driver's next pass tries it again. A version or path that would leave the content
// server's platform root or the data folder is refused without any request. Exactly one result per StartDownLoad, never inside the
// call itself.
#include <cstdint>
#include <functional>
#include <memory>

#include "boot/DownloadContext.h"
#include "boot/FileAttempt.h"
#include "boot/VersionFileInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class DownLoadGameTask : public Engine::Behaviour {
public:
    using SizeReceiver = std::function<void(std::uint64_t bytes)>;
    using ResultReceiver = std::function<void(const VersionFileInfoPtr& entry, bool success)>;

    /// Attempts per pass.
    static constexpr std::int32_t kMaxAttempts = 11;

    /// True from the start until the file has arrived; informational.
    bool busy = false;
    /// Byte count of the received file.
    std::uint64_t curDownLoadSize = 0;
    SizeReceiver onDownloadSize;
    VersionFileInfoPtr fileInfo;
    ResultReceiver onDownLoadResult;
    /// Failed attempts so far.
    std::int32_t curReconnectCount = 0;

    void SetEvent(ResultReceiver result, SizeReceiver size);
    /// Starts the download of `entry` on this object (which must be active).
    void StartDownLoad(VersionFileInfoPtr entry, std::shared_ptr<DownloadContext> context);

    /// Wait before the n-th retry: n x 0.1 s.
    static float GetRetryWaitTime(std::int32_t n) { return static_cast<float>(n) * 0.1f; }

    /// Bytes of the file received so far while it is being fetched; 0 otherwise.
    std::uint64_t bytesInFlight() const noexcept;

private:
    Engine::Task DownLoad();

    std::shared_ptr<DownloadContext> context_;
    std::unique_ptr<FileAttempt> fetch_;
};

}  // namespace Orvane
