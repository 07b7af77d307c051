#include "boot/DownLoadTask.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "boot/DownloadContext.h"
#include "boot/EUpdateError.h"
#include "boot/FileAttempt.h"
#include "boot/GloablVersionTool.h"
#include "boot/PathUtil.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace Orvane {
namespace {

/// The data-folder state that single-file downloads share with the version tool.
DownloadContext DataFolderContext() {
    // Only the data folder is set here. ForPass adds the version tool's own manifest object, so
    // what StoreFile records is what the next version check compares with.
    DownloadContext context;
    context.dataFolder = PathUtil::SavePath();
    return *context.ForPass();
}

VersionFileInfoPtr ListedEntry(const std::string& filePath) {
    if (!GloablVersionTool::remoteVersionInfo)
        throw Engine::NotFoundError("DownLoadTask: no latest manifest to find \"" + filePath + "\" in");
    VersionFileInfoPtr entry = GloablVersionTool::GetRemoreVersionFileInfo(filePath);
    if (!entry) throw Engine::NotFoundError("DownLoadTask: \"" + filePath + "\" is not in the latest manifest");
    return entry;
}

}  // namespace

DownLoadTask::DownLoadTask(std::string url, VersionFileInfoPtr entry, ProgressCallback progress, ErrorCallback error)
    : remoteUrl(std::move(url)),
      targetVFInfo(std::move(entry)),
      downloadProgress(std::move(progress)),
      onDownLoadError(std::move(error)) {
    if (!targetVFInfo) throw Engine::ArgumentError("DownLoadTask: no manifest entry");
    const std::optional<std::filesystem::path> target =
        PathUtil::ResolveInside(PathUtil::SavePath(), targetVFInfo->path);
    if (!target)
        throw Engine::ArgumentError("DownLoadTask: \"" + targetVFInfo->path + "\" is not inside the data folder");
    // StoreFile works out the target again from the entry, so changing saveABPath later does not
    // move the stored file.
    needDownLoadSize = targetVFInfo->size;
    saveABPath = target->string();
}

DownLoadTask::DownLoadTask(std::string url, const std::string& filePath, ProgressCallback progress, ErrorCallback error)
    : DownLoadTask(std::move(url), ListedEntry(filePath), std::move(progress), std::move(error)) {}

bool DownLoadTask::Update() { throw Engine::InvalidOperationError("DownLoadTask.Update is not supported"); }

void DownLoadTask::UpdateError(std::int32_t code) {
    if (onDownLoadError) onDownLoadError(code);
}

void DownLoadTask::Report() {
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
}

Engine::Task DownLoadTask::Start() {
    const VersionFileInfoPtr entry = targetVFInfo;
    const std::string address = JoinAddress(remoteUrl, entry->path);
    DownloadContext context = DataFolderContext();
    FileAttempt fetch(address);
    const auto request = fetch.Send(context);
    // At least one frame, also when the request is done at once (the worker may finish
    // before the first look): the result is always reported after AddTask has returned.
    do {
        // Never above the bytes received so far, so the final count never falls below it.
        const double fraction = request->downloadProgress();
        const auto share = static_cast<std::uint64_t>(std::floor(fraction * static_cast<double>(needDownLoadSize)));
        curDownLoadSize = std::max(curDownLoadSize, std::min(share, request->downloadedBytes()));
        Report();
        co_await Engine::NextFrame{};
    } while (!request->IsDone());
    if (request->result() != Engine::WebRequestResult::Success) {
        Engine::Log::Error(request->error() + "Error  path = " + address);
        UpdateError(static_cast<std::int32_t>(EUpdateError::NetError));
        co_return;
    }

    std::string failure;
    const bool verified = fetch.Verified(*entry, failure);
    const auto bytes = request->data();
    fileBytes.assign(bytes.begin(), bytes.end());
    if (!verified) {
        Engine::Log::Error("..." + entry->path + "的md5对不上啊");
        UpdateError(static_cast<std::int32_t>(EUpdateError::MD5Error));
        co_return;
    }
    Engine::Log::Info(entry->path + "下载完毕");
    std::string error;
    if (!context.StoreFile(*entry, fileBytes, error)) {
        Engine::Log::Error(entry->path + " not stored: " + error);
        UpdateError(static_cast<std::int32_t>(EUpdateError::NetError));
        co_return;
    }
    if (!context.WriteLocalManifest()) {
        UpdateError(static_cast<std::int32_t>(EUpdateError::NetError));
        co_return;
    }
    curDownLoadSize = fileBytes.size();
    Report();
    isDone = true;
}

}  // namespace Orvane
