#pragma once
// The on-demand downloader of one sub-game's content (paths beginning with the game name
// or "luabytes/" + the game name). Check() asks the version tool what differs and tells
// the registered receiver how many bytes that is; StartDown() downloads those files, one
// transfer object (DownLoadGameTask, a child of this object) each, filesPerFrame (1 by
// default) started per frame while fewer than the running-file limit run (TransferPacer);
// each is destroyed when it has reported. When every file of a pass has reported, the
// data folder's manifest is written (version unchanged); files that failed go into a
// retry pass 0.05 s (real time) later, until every file has arrived. Then onResult(name,
// true) and a fresh Check().
//
// onResult(name, false) is reported only before anything is fetched: when the last check
// found nothing to download, or when the queue names a version or path that would leave
// the content server's platform root or the data folder (such a file could never arrive;
// each is named in an error line), or when the files do not fit on the data folder's file
// system (FreeSpace.h: one error line with what is needed, what is free and the folder).
//
// Main thread only. StartDown while a download runs replaces it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "boot/DownLoadGameTask.h"
#include "boot/DownloadContext.h"
#include "boot/VersionFileInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class DownLoadGame : public Engine::Behaviour {
public:
    using NeedDownLoadCallback = std::function<void(const std::string& game, std::uint64_t size)>;
    using ProgressCallback = std::function<void(const std::string& game, std::uint64_t current, std::uint64_t total)>;
    using ResultCallback = std::function<void(const std::string& game, bool success)>;

    /// The sub-game's name, also the path prefix of its content (lower case).
    std::string gameName;
    /// Result of the last check (none when nothing differs).
    std::optional<VersionFileQueue> needDownLoadQueue;
    /// Byte total of the last check.
    std::uint64_t needDownLoadSize = 0;
    /// Bytes completed in the current download.
    std::uint64_t curDownLoadSize = 0;
    /// Files not yet reported in the current pass, by path.
    std::unordered_map<std::string, VersionFileInfoPtr> needDownLoadDict;
    /// Files that failed in the current pass.
    std::vector<VersionFileInfoPtr> failList;
    NeedDownLoadCallback needDownLoad;
    ProgressCallback downloadProgress;
    ResultCallback onResult;
    /// Template of the transfer objects, kept for the scene layout; transfers carry no
    /// settings of their own, so each one is made as a fresh child object.
    Engine::Ref<DownLoadGameTask> downLoadGameTask;
    /// Transfer objects of the current pass still running.
    std::vector<Engine::Ref<DownLoadGameTask>> downLoadList;

    /// Activates the object, names it after the game and stores both.
    void Init(std::string game, NeedDownLoadCallback receiver);
    /// Where files come from and go to, for downloads that start after this call.
    void SetContext(DownloadContext context);
    const DownloadContext& context() const { return *context_; }

    /// Computes the queue of the game's changed files and reports (name, bytes).
    void Check();
    /// Downloads the queue of the last check.
    void StartDown(ProgressCallback progress, ResultCallback result);

    /// Receivers of the transfers.
    void OnDownloadSize(std::uint64_t bytes);
    void OnDownLoadResult(const VersionFileInfoPtr& entry, bool success);

private:
    Engine::Task StartTransfers(std::vector<VersionFileInfoPtr> files, unsigned pass, bool retry);
    DownLoadGameTask* MakeTransfer();
    void Retire(const Engine::Ref<DownLoadGameTask>& transfer);
    void DestroyTransfers();
    void EndPass();
    void Cancel();

    std::shared_ptr<DownloadContext> context_ = std::make_shared<DownloadContext>();
    std::shared_ptr<DownloadContext> passContext_;
    unsigned pass_ = 0;
};

}  // namespace Orvane
