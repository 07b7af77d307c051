/*
 * Downloads one file as a coroutine that the engine resumes across frames. StartDownLoad stores
 * its arguments in the members, resets the retry counter and starts DownLoad, which requests,
 * verifies and stores the file and loops on failure. Outcomes leave through the two receivers
 * given to SetEvent, so these have to be set before the download finishes.
 */
#include "boot/InitDownLoadGameTask.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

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

Engine::Task InitDownLoadGameTask::DownLoad() {
    // Local copies keep this run on its own entry and context across every suspension, even if the
    // members are assigned again meanwhile.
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

    while (true) {
        const auto request = Engine::WebRequest::Get(*address);
        request->SetTimeout(context->RequestTimeout(entry->size));
        request->Send();
        co_await request;

        if (request->result() == Engine::WebRequestResult::Success) {
            const auto bytes = request->data();
            // An empty digest compares unequal to the manifest text, so it counts as a mismatch
            // and leads to a retry.
            const std::optional<std::string> digest = DigestOf(bytes);
            std::string error;
            if (digest != entry->md5) {
                Engine::Log::Warning(entry->path + ": received bytes do not match the manifest MD5");
            } else if (!context->StoreFile(*entry, bytes, error)) {
                Engine::Log::Error(entry->path + " not stored: " + error);
            } else {
                // The size is recorded and announced before the result, so a result receiver can
                // already read it.
                curDownLoadSize = bytes.size();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
                if (onDownLoadResult) onDownLoadResult(entry, EUpdateError::None);
                co_return;
            }
        } else {
            Engine::Log::Warning(entry->path + ": " + request->error());
        }

        Engine::Log::Error("下载文件" + entry->path + " 失败 地址= " + *address);
        // Tested before the increment: with retryCount 1, the first failure waits and raises the
        // counter to 1, and the second one ends the loop.
        if (curRetryCount >= retryCount) break;
        co_await Engine::WaitForSecondsRealtime{GetRetryWaitTime(curRetryCount)};
        ++curRetryCount;
    }
    busy = false;
    Engine::Log::Error(entry->path + "下载失败");
    if (onDownLoadResult) onDownLoadResult(entry, EUpdateError::NetError);
}

}  // namespace Orvane
