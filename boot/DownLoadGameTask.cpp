/*
 * Downloads one file in a loop of attempts, each a new web request followed by a digest check and
 * the store. SetEvent installs the receivers and StartDownLoad launches the DownLoad task, which
 * ends with a single result call. On success the size is reported just before the result; after a
 * failure only the result is sent.
 */
#include "boot/DownLoadGameTask.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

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

Engine::Task DownLoadGameTask::DownLoad() {
    // Local copies keep the entry and the context alive and unchanged for the whole task, whatever
    // happens to the fields.
    const VersionFileInfoPtr entry = fileInfo;
    const std::shared_ptr<DownloadContext> context = context_;
    const std::optional<std::string> address = context->RemoteAddress(*entry);
    if (!address || !context->TargetFile(*entry)) {
        co_await Engine::NextFrame{};  // results never arrive inside StartDownLoad
        if (onDownLoadResult) onDownLoadResult(entry, false);
        co_return;
    }

    while (true) {
        const auto request = Engine::WebRequest::Get(*address);
        request->SetTimeout(context->RequestTimeout(entry->size));
        request->Send();
        co_await request;

        if (request->result() == Engine::WebRequestResult::Success) {
            const auto bytes = request->data();
            std::string error;
            // The digest is compared before StoreFile is called, so bytes that do not match never
            // reach the data folder.
            if (DigestOf(bytes) != entry->md5) {
                if (context->openLog)
                    Engine::Log::Warning(entry->path + ": received bytes do not match the manifest MD5");
            } else if (!context->StoreFile(*entry, bytes, error)) {
                Engine::Log::Error(entry->path + " not stored: " + error);
            } else {
                curDownLoadSize = bytes.size();
                // The size must come first: the result of the last file ends the driver's pass,
                // which destroys the transfer objects.
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
                busy = false;
                if (onDownLoadResult) onDownLoadResult(entry, true);
                co_return;
            }
        } else if (context->openLog) {
            Engine::Log::Warning(entry->path + ": " + request->error() + " " + *address);
        }

        // The count starts at zero with the object and is not reset by StartDownLoad, which suits
        // a driver that makes a new object per file. Failures 1 to 10 wait 0.1 s to 1.0 s, 5.5 s
        // in all; the eleventh leaves the loop without waiting.
        ++curReconnectCount;
        if (curReconnectCount >= kMaxAttempts) break;
        co_await Engine::WaitForSecondsRealtime{GetRetryWaitTime(curReconnectCount)};
    }
    if (context->openLog) Engine::Log::Info(entry->path + "重试10次以后下载失败");
    // Nothing may use this object after the result call, since the receiver may destroy it.
    if (onDownLoadResult) onDownLoadResult(entry, false);
}

}  // namespace Orvane
