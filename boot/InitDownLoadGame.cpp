#include "boot/InitDownLoadGame.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "boot/ContentRollback.h"
#include "boot/FreeSpace.h"
#include "boot/TransferPacer.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Orvane {

void InitDownLoadGame::SetContext(DownloadContext context) {
    context_ = std::make_shared<DownloadContext>(std::move(context));
}

void InitDownLoadGame::SetEvent(SuccessCallback success, ProgressCallback progress, ErrorCallback error) {
    onUpdateSuccess = std::move(success);
    downloadProgress = std::move(progress);
    onUpdateError = std::move(error);
}

void InitDownLoadGame::StartDownLoad(VersionFileQueue queue, std::uint64_t total) {
    if (running_) {  // a new pass replaces the running one
        StopTask(starter_);
        DestroyTransfers();
        passContext_->EndReplacing();
    }
    ++pass_;
    running_ = true;
    needDownLoadQueue = std::move(queue);
    needDownLoadSize = total;
    curDownLoadSize = 0;
    storedFiles = 0;
    failList.clear();
    needDownLoadDict.clear();
    // The pass works on its own copy, so a context set meanwhile waits for the next pass.
    passContext_ = context_->ForPass();
    if (std::optional<std::string> noRoom = SpaceShortfall(needDownLoadQueue, passContext_->dataFolder)) {
        starter_ = StartTask(RefusePass(std::move(*noRoom)));
        return;
    }
    if (passContext_->keepPrevious && passContext_->localVersionInfo)
        ContentRollback::KeepAside(passContext_->dataFolder, *passContext_->localVersionInfo, needDownLoadQueue);
    passContext_->BeginReplacing(needDownLoadQueue);
    starter_ = StartTask(StartTransfers(needDownLoadQueue, pass_));
}

std::optional<std::string> InitDownLoadGame::SpaceShortfall(const VersionFileQueue& queue,
                                                            const std::filesystem::path& dataFolder,
                                                            std::string_view what) {
    std::uint64_t bytes = 0, files = 0;
    std::unordered_set<std::string> seen;  // a path queued twice is written once
    for (const VersionFileInfoPtr& entry : queue) {
        if (!entry || !seen.insert(entry->path).second) continue;
        bytes += entry->size;
        ++files;
    }
    if (files == 0) return std::nullopt;
    return FreeSpace::Shortfall(dataFolder, bytes, files, what);
}

Engine::Task InitDownLoadGame::RefusePass(std::string problem) {
    // Nothing was requested or written; the data folder and its manifest stay as they were.
    Engine::Log::Error(problem);
    running_ = false;
    if (ErrorCallback error = onUpdateError) error(EUpdateError::NetError);
    co_return;
}

Engine::Task InitDownLoadGame::StartTransfers(VersionFileQueue queue, unsigned pass) {
    for (const VersionFileInfoPtr& entry : queue)
        if (entry) needDownLoadDict.emplace(entry->path, entry);
    if (needDownLoadDict.empty()) {
        EndPass();
        co_return;
    }
    std::unordered_set<std::string> started;  // a path queued twice is fetched once
    TransferPacer pacer(*passContext_);
    for (const VersionFileInfoPtr& entry : queue) {
        if (!entry || !started.insert(entry->path).second) continue;
        while (!pacer.MayStart(downLoadList.size())) co_await Engine::NextFrame{};

        InitDownLoadGameTask* transfer = MakeTransfer();
        const Engine::Ref<InitDownLoadGameTask> handle(transfer);
        transfer->SetEvent(
            [this, pass, handle](const VersionFileInfoPtr& e, EUpdateError error) {
                if (pass != pass_) return;
                Retire(handle);
                OnDownLoadResult(e, error);
            },
            [this, pass](std::uint64_t bytes) {
                if (pass == pass_) OnDownloadSize(bytes);
            });
        downLoadList.emplace_back(transfer);
        transfer->StartDownLoad(entry, passContext_);
    }
}

InitDownLoadGameTask* InitDownLoadGame::MakeTransfer() {
    // Transfers carry no settings of their own: a fresh object serves as well as a clone.
    return Engine::SceneObject::Create("InitDownLoadGameTask", transform())->AddComponent<InitDownLoadGameTask>();
}

void InitDownLoadGame::OnDownloadSize(std::uint64_t bytes) {
    curDownLoadSize += bytes;
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
}

void InitDownLoadGame::OnDownLoadResult(const VersionFileInfoPtr& entry, EUpdateError error) {
    if (!entry) return;
    const auto it = needDownLoadDict.find(entry->path);
    if (it == needDownLoadDict.end()) return;
    needDownLoadDict.erase(it);
    if (error != EUpdateError::None) failList.push_back(entry);
    else ++storedFiles;
    if (!needDownLoadDict.empty()) return;
    EndPass();
}

void InitDownLoadGame::Retire(const Engine::Ref<InitDownLoadGameTask>& transfer) {
    const auto it = std::find(downLoadList.begin(), downLoadList.end(), transfer);
    if (it == downLoadList.end()) return;
    downLoadList.erase(it);
    // Its own routine is ending (this runs inside it); the object goes at the frame's end.
    if (InitDownLoadGameTask* live = transfer.Get()) Engine::Destroy(live->sceneObject());
}

std::uint64_t InitDownLoadGame::bytesInFlight() const {
    std::uint64_t bytes = 0;
    for (const Engine::Ref<InitDownLoadGameTask>& transfer : downLoadList)
        if (const InitDownLoadGameTask* live = transfer.Get()) bytes += live->bytesInFlight();
    return bytes;
}

void InitDownLoadGame::DestroyTransfers() {
    for (auto it = downLoadList.rbegin(); it != downLoadList.rend(); ++it) {
        if (InitDownLoadGameTask* transfer = it->Get()) {
            // Stopped before the destruction so that no transfer goes on to report.
            transfer->StopAllTasks();
            Engine::Destroy(transfer->sceneObject());
        }
    }
    downLoadList.clear();
}

void InitDownLoadGame::EndPass() {
    // Cleared before the callbacks: a pass started from one of them then begins fresh instead of
    // tearing this one down.
    running_ = false;
    const std::shared_ptr<DownloadContext> context = passContext_;
    if (context->remoteVersionInfo) context->localVersionInfo->version = context->remoteVersionInfo->version;
    const bool written = context->WriteLocalManifest();
    DestroyTransfers();
    // Callbacks may start the next pass: call copies.
    if (!failList.empty() || !written) {
        if (ErrorCallback error = onUpdateError) error(EUpdateError::NetError);
    } else if (SuccessCallback success = onUpdateSuccess) {
        success();
    }
}

}  // namespace Orvane
