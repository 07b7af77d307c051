#pragma once
// The initial download driver: turns the boot's download queue into files in the data
// folder. A pass starts one transfer object (InitDownLoadGameTask, a child of this object)
// per queued file, the context's filesPerFrame (1 by default) per frame while fewer than
// its running-file limit run (TransferPacer); each retries its own file and is destroyed
// when it has reported, so a pass costs the same per file whatever its size. When the
// last file has reported, the in-memory data-folder manifest takes the latest manifest's
// version and is written to the data folder (also after failures); then the pass reports: onUpdateError(NetError)
// when any file failed or the manifest could not be written, onUpdateSuccess otherwise.
// Files that failed stay different from the latest manifest, so the next check finds them
// again. A pass with nothing queued ends at once with success. A pass whose files do
// not fit on the data folder's file system (FreeSpace.h) requests and writes nothing: it
// logs the error line (needed, free, folder) and reports NetError.
//
// Main thread only. A pass started while another is running replaces it: the running
// transfers are stopped and destroyed and report nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boot/DownloadContext.h"
#include "boot/EUpdateError.h"
#include "boot/InitDownLoadGameTask.h"
#include "boot/VersionFileInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class InitDownLoadGame : public Engine::Behaviour {
public:
    using SuccessCallback = std::function<void()>;
    using ProgressCallback = std::function<void(std::uint64_t current, std::uint64_t total)>;
    using ErrorCallback = std::function<void(EUpdateError error)>;

    SuccessCallback onUpdateSuccess;
    ProgressCallback downloadProgress;
    ErrorCallback onUpdateError;
    /// Byte total of the pass (from the check).
    std::uint64_t needDownLoadSize = 0;
    /// Bytes of the files completed in this pass.
    std::uint64_t curDownLoadSize = 0;
    /// Files of the pass that have not reported yet, by path.
    std::unordered_map<std::string, VersionFileInfoPtr> needDownLoadDict;
    /// Files of the pass that failed.
    std::vector<VersionFileInfoPtr> failList;
    /// Template of the transfer objects, kept for the scene layout; transfers carry no
    /// settings of their own, so each one is made as a fresh child object.
    Engine::Ref<InitDownLoadGameTask> downLoadGameTask;
    /// Transfer objects of the pass still running.
    std::vector<Engine::Ref<InitDownLoadGameTask>> downLoadList;
    /// Files of the pass stored so far.
    std::size_t storedFiles = 0;
    /// The pass's files, in queue order.
    VersionFileQueue needDownLoadQueue;

    /// Where files come from and go to, for the passes that start after this call.
    void SetContext(DownloadContext context);
    const DownloadContext& context() const { return *context_; }

    void SetEvent(SuccessCallback success, ProgressCallback progress, ErrorCallback error);
    /// Starts a pass over `queue` whose sizes add up to `total`.
    void StartDownLoad(VersionFileQueue queue, std::uint64_t total);

    /// Receivers of the transfers.
    void OnDownloadSize(std::uint64_t bytes);
    void OnDownLoadResult(const VersionFileInfoPtr& entry, EUpdateError error);

    /// Bytes received so far of the files being fetched (not yet in curDownLoadSize).
    std::uint64_t bytesInFlight() const;

    /// The error line when the data folder's file system has no room for the files of
    /// `queue` (FreeSpace.h), naming `what` ("the update"); none when it has. The
    /// per-game downloader checks its passes with it too.
    static std::optional<std::string> SpaceShortfall(const VersionFileQueue& queue,
                                                     const std::filesystem::path& dataFolder,
                                                     std::string_view what = "the update");

private:
    Engine::Task StartTransfers(VersionFileQueue queue, unsigned pass);
    /// Ends a pass that did not start: logs `problem` and reports NetError.
    Engine::Task RefusePass(std::string problem);
    InitDownLoadGameTask* MakeTransfer();
    void Retire(const Engine::Ref<InitDownLoadGameTask>& transfer);
    void DestroyTransfers();
    void EndPass();

    std::shared_ptr<DownloadContext> context_ = std::make_shared<DownloadContext>();
    std::shared_ptr<DownloadContext> passContext_;
    Engine::TaskHandle starter_;
    unsigned pass_ = 0;
    bool running_ = false;
};

}  // namespace Orvane
