#include "boot/DownLoadGameTask.h"

#include <optional>
#include <string>
#include <utility>

#include "boot/RetryWait.h"
#include "engine/core/Log.h"

namespace Orvane {

void DownLoadGameTask::SetEvent(ResultReceiver result, SizeReceiver size) {
    onDownLoadResult = std::move(result);
    onDownloadSize = std::move(size);
}

void DownLoadGameTask::StartDownLoad(VersionFileInfoPtr entry, std::shared_ptr<DownloadContext> context) {
    fileInfo = std::move(entry);
    context_ = std::move(context);
    busy = true;
    StartTask(DownLoad());
}

std::uint64_t DownLoadGameTask::bytesInFlight() const noexcept { return fetch_ ? fetch_->bytesInFlight() : 0; }

Engine::Task DownLoadGameTask::DownLoad() {
    const VersionFileInfoPtr entry = fileInfo;
    const std::shared_ptr<DownloadContext> context = context_;
    const std::optional<std::string> address = context->RemoteAddress(*entry);
    if (!address || !context->TargetFile(*entry)) {
        co_await Engine::NextFrame{};  // results never arrive inside StartDownLoad
        if (onDownLoadResult) onDownLoadResult(entry, false);
        co_return;
    }

    fetch_ = std::make_unique<FileAttempt>(*address);
    while (true) {
        co_await fetch_->Send(*context);
        std::string failure;
        if (fetch_->Verified(*entry, failure)) {
            const auto bytes = fetch_->body();
            std::string error;
            if (context->StoreFile(*entry, bytes, error)) {
                curDownLoadSize = bytes.size();
                fetch_.reset();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
                busy = false;
                if (onDownLoadResult) onDownLoadResult(entry, true);
                co_return;
            }
            Engine::Log::Error(entry->path + " not stored: " + error);
        } else if (context->openLog) {
            Engine::Log::Warning(entry->path + ": " + failure + " " + *address);
        }

        ++curReconnectCount;
        if (curReconnectCount >= kMaxAttempts) break;
        co_await RetryWait(GetRetryWaitTime(curReconnectCount));
    }
    fetch_.reset();
    if (context->openLog) Engine::Log::Info(entry->path + "重试10次以后下载失败");
    if (onDownLoadResult) onDownLoadResult(entry, false);
}

}  // namespace Orvane
