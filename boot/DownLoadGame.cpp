#include "boot/DownLoadGame.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "boot/GloablVersionTool.h"
#include "boot/InitDownLoadGame.h"
#include "boot/RetryWait.h"
#include "boot/TransferPacer.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Orvane {

namespace {
/// Pause before a retry pass, in seconds of real time.
constexpr float kRetryPassWait = 0.05f;
}  // namespace

// The name is used for the scene object before it is moved into gameName; after the move `game`
// must not be read.
void DownLoadGame::Init(std::string game, NeedDownLoadCallback receiver) {
    sceneObject()->SetActive(true);
    sceneObject()->SetName(game);
    gameName = std::move(game);
    needDownLoad = std::move(receiver);
}

void DownLoadGame::SetContext(DownloadContext context) {
    // A new object replaces the old one instead of changing it, so a running download keeps
    // working with its own passContext_.
    context_ = std::make_shared<DownloadContext>(std::move(context));
}

void DownLoadGame::Check() {
    needDownLoadSize = 0;
    needDownLoadQueue = GloablVersionTool::GetGameNeedDownLoad(gameName, needDownLoadSize);
    // The receiver is called through a local copy, so it stays alive even if the call replaces
    // needDownLoad. Without a queue the reported size is 0.
    if (NeedDownLoadCallback receiver = needDownLoad) receiver(gameName, needDownLoadQueue ? needDownLoadSize : 0);
}

// Brings the object back to an idle state before a new download. passContext_ is still null before
// the first StartDown, hence the test.
void DownLoadGame::Cancel() {
    ++pass_;  // results of the running download no longer count
    StopAllTasks();
    DestroyTransfers();
    if (passContext_) passContext_->EndReplacing();
    needDownLoadDict.clear();
    failList.clear();
}

void DownLoadGame::StartDown(ProgressCallback progress, ResultCallback result) {
    Cancel();
    downloadProgress = std::move(progress);
    onResult = std::move(result);
    curDownLoadSize = 0;
    passContext_ = context_->ForPass();

    if (!needDownLoadQueue) {
        if (ResultCallback report = onResult) report(gameName, false);
        if (passContext_->openLog) Engine::Log::Info(gameName + " needDownLoadQueue == nil");
        return;
    }
    std::vector<VersionFileInfoPtr> files;
    bool refused = false;
    for (const VersionFileInfoPtr& entry : *needDownLoadQueue) {
        if (!entry) continue;
        // Each refusal is logged with the path.
        if (!passContext_->RemoteAddress(*entry) || !passContext_->TargetFile(*entry)) refused = true;
        files.push_back(entry);
    }
    if (refused) {
        if (ResultCallback report = onResult) report(gameName, false);
        return;
    }
    // Files that cannot fit are refused before the first request: retry passes could
    // never make them arrive.
    if (std::optional<std::string> noRoom =
            InitDownLoadGame::SpaceShortfall(*needDownLoadQueue, passContext_->dataFolder, "the update of " + gameName)) {
        Engine::Log::Error(*noRoom);
        if (ResultCallback report = onResult) report(gameName, false);
        return;
    }
    passContext_->BeginReplacing(*needDownLoadQueue);
    StartTask(StartTransfers(std::move(files), pass_, false));
}

Engine::Task DownLoadGame::StartTransfers(std::vector<VersionFileInfoPtr> files, unsigned pass, bool retry) {
    if (retry) {
        co_await RetryWait(kRetryPassWait);
        for (const VersionFileInfoPtr& entry : files)
            if (passContext_->openLog) Engine::Log::Info(entry->path + "启动重试下载");
    }
    for (const VersionFileInfoPtr& entry : files) needDownLoadDict.emplace(entry->path, entry);
    if (needDownLoadDict.empty()) {
        EndPass();
        co_return;
    }
    std::unordered_set<std::string> started;  // a path listed twice is fetched once
    TransferPacer pacer(*passContext_);
    for (const VersionFileInfoPtr& entry : files) {
        if (!started.insert(entry->path).second) continue;
        while (!pacer.MayStart(downLoadList.size())) co_await Engine::NextFrame{};

        DownLoadGameTask* transfer = MakeTransfer();
        const Engine::Ref<DownLoadGameTask> handle(transfer);
        transfer->SetEvent(
            [this, pass, handle](const VersionFileInfoPtr& e, bool success) {
                if (pass != pass_) return;
                Retire(handle);
                OnDownLoadResult(e, success);
            },
            [this, pass](std::uint64_t bytes) {
                if (pass == pass_) OnDownloadSize(bytes);
            });
        downLoadList.emplace_back(transfer);
        transfer->StartDownLoad(entry, passContext_);
    }
}

DownLoadGameTask* DownLoadGame::MakeTransfer() {
    // Transfers carry no settings of their own: a fresh object serves as well as a clone.
    return Engine::SceneObject::Create("DownLoadGameTask", transform())->AddComponent<DownLoadGameTask>();
}

// Transfers report bytes only for a stored file, so the sum carries over into retry passes without
// counting twice. With files of 100 and 50 bytes where the second fails, progress stands at 100
// and reaches 150 after the retry.
void DownLoadGame::OnDownloadSize(std::uint64_t bytes) {
    curDownLoadSize += bytes;
    if (downloadProgress) downloadProgress(gameName, curDownLoadSize, needDownLoadSize);
}

// A path that is no longer in the map is ignored, so a repeated result can neither add a second
// failure nor end the pass twice.
void DownLoadGame::OnDownLoadResult(const VersionFileInfoPtr& entry, bool success) {
    if (!entry) return;
    const auto it = needDownLoadDict.find(entry->path);
    if (it == needDownLoadDict.end()) return;
    needDownLoadDict.erase(it);
    if (!success) failList.push_back(entry);
    if (needDownLoadDict.empty()) EndPass();
}

void DownLoadGame::Retire(const Engine::Ref<DownLoadGameTask>& transfer) {
    const auto it = std::find(downLoadList.begin(), downLoadList.end(), transfer);
    if (it == downLoadList.end()) return;
    downLoadList.erase(it);
    // Its own routine is ending (this runs inside it); the object goes at the frame's end.
    if (DownLoadGameTask* live = transfer.Get()) Engine::Destroy(live->sceneObject());
}

void DownLoadGame::DestroyTransfers() {
    for (auto it = downLoadList.rbegin(); it != downLoadList.rend(); ++it) {
        // The reference yields null when the transfer object is already gone, in which case there
        // is nothing to stop.
        if (DownLoadGameTask* transfer = it->Get()) {
            transfer->StopAllTasks();
            Engine::Destroy(transfer->sceneObject());
        }
    }
    downLoadList.clear();
}

void DownLoadGame::EndPass() {
    // Written before the retry decision, so files that arrived in this pass are recorded even if
    // the retry is interrupted.
    passContext_->WriteLocalManifest();
    DestroyTransfers();
    if (!failList.empty()) {
        if (passContext_->openLog) Engine::Log::Info(gameName + "下载有失败的,处理失败的");
        std::vector<VersionFileInfoPtr> retry = std::move(failList);
        // The retry pass collects its own failures in failList, so it has to start empty.
        failList.clear();
        StartTask(StartTransfers(std::move(retry), pass_, true));
        return;
    }
    if (passContext_->openLog) Engine::Log::Info(gameName + "下载全部成功");
    if (ResultCallback report = onResult) report(gameName, true);
    Check();
}

}  // namespace Orvane
