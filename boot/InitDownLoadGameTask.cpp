#include "boot/InitDownLoadGameTask.h"

#include <optional>
#include <string>
#include <utility>

#include "boot/RetryWait.h"
#include "engine/core/Log.h"

namespace Orvane {

void InitDownLoadGameTask::SetEvent(ResultReceiver result, SizeReceiver size) {
    onDownLoadResult = std::move(result);
    onDownloadSize = std::move(size);
}

void InitDownLoadGameTask::StartDownLoad(VersionFileInfoPtr entry, std::shared_ptr<DownloadContext> context) {
    curRetryCount = 0;
    fileInfo = std::move(entry);
    context_ = std::move(context);
    busy = true;
    StartTask(DownLoad());
}

std::uint64_t InitDownLoadGameTask::bytesInFlight() const noexcept { return fetch_ ? fetch_->bytesInFlight() : 0; }

Engine::Task InitDownLoadGameTask::DownLoad() {
    const VersionFileInfoPtr entry = fileInfo;
    const std::shared_ptr<DownloadContext> context = context_;
    const std::optional<std::string> address = context->InitialAddress(*entry);
    if (!address || !context->TargetFile(*entry)) {
        co_await Engine::NextFrame{};  // results never arrive inside StartDownLoad
        busy = false;
        Engine::Log::Error(entry->path + "下载失败");
        if (onDownLoadResult) onDownLoadResult(entry, EUpdateError::NetError);
        co_return;
    }

    fetch_ = std::make_unique<FileAttempt>(*address);
    // Set once the held bytes carry the entry's digests: a retry after a failed store (disk
    // full, no permission) stores them again instead of fetching the whole file once more.
    bool verified = false;
    while (true) {
        std::string failure;
        if (!verified) {
            co_await fetch_->Send(*context);
            verified = fetch_->Verified(*entry, failure);
        }
        if (verified) {
            const auto bytes = fetch_->body();
            std::string error;
            if (context->StoreFile(*entry, bytes, error)) {
                curDownLoadSize = bytes.size();
                fetch_.reset();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
                if (onDownLoadResult) onDownLoadResult(entry, EUpdateError::None);
                co_return;
            }
            Engine::Log::Error(entry->path + " not stored: " + error);
        } else {
            Engine::Log::Warning(entry->path + ": " + failure);
        }

        Engine::Log::Error("下载文件" + entry->path + " 失败 地址= " + *address);
        if (curRetryCount >= retryCount) break;
        co_await RetryWait(GetRetryWaitTime(curRetryCount));
        ++curRetryCount;
    }
    fetch_.reset();
    busy = false;
    Engine::Log::Error(entry->path + "下载失败");
    if (onDownLoadResult) onDownLoadResult(entry, EUpdateError::NetError);
}

}  // namespace Orvane
