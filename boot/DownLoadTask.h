#pragma once
// One single-file download for the scripts: fetches a file that the latest manifest lists
// from a base address, checks its MD5 against the manifest entry, stores it in the data
// folder, records it in the data-folder manifest and rewrites "versions.csv". There is no
// retry: a network or HTTP error, or a file that cannot be stored or recorded, reports
// NetError; wrong bytes report MD5Error (nothing is stored, the manifest is unchanged).
//
// Progress reports (current, total) grow monotonically: while the request runs, the
// completed fraction of the entry's size (never more than the bytes received so far),
// then exactly the stored byte count. The file is stored crash-safely (see
// DownloadContext). Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boot/TaskBase.h"
#include "boot/VersionFileInfo.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class DownLoadTask final : public TaskBase {
public:
    using ProgressCallback = std::function<void(std::uint64_t current, std::uint64_t total)>;
    using ErrorCallback = std::function<void(std::int32_t code)>;

    /// The file of `entry`, fetched from `remoteUrl` joined with its path. Raises
    /// Engine::ArgumentError (naming the path) for a null entry or a path that would
    /// leave the data folder.
    DownLoadTask(std::string remoteUrl, VersionFileInfoPtr entry, ProgressCallback progress, ErrorCallback error);
    /// As above with the latest manifest's entry for `filePath`; raises
    /// Engine::NotFoundError when no manifest has been fetched or it does not list the path.
    DownLoadTask(std::string remoteUrl, const std::string& filePath, ProgressCallback progress, ErrorCallback error);

    /// Base address; the file's address is this joined with the entry's path by "/".
    std::string remoteUrl;
    /// The latest manifest's entry of the file.
    VersionFileInfoPtr targetVFInfo;
    ProgressCallback downloadProgress;
    /// The entry's size.
    std::uint64_t needDownLoadSize = 0;
    /// Bytes reported so far.
    std::uint64_t curDownLoadSize = 0;
    /// Receives an EUpdateError value.
    ErrorCallback onDownLoadError;
    /// Kept for scripts; nothing reads it.
    std::int32_t tryCount = 1;
    /// Where the file is stored: the data folder joined with the entry's path.
    std::string saveABPath;
    /// Set when the file is stored and recorded.
    bool isDone = false;
    /// The received content.
    std::vector<std::uint8_t> fileBytes;

    /// Frame-stepped: the download. The task object must outlive it.
    Engine::Task Start();
    bool IsDone() const override { return isDone; }
    /// Not supported: raises Engine::InvalidOperationError.
    bool Update() override;
    /// Calls onDownLoadError with `code` when set.
    void UpdateError(std::int32_t code);

private:
    void Report();
};

}  // namespace Orvane
