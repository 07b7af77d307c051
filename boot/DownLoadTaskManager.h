#pragma once
// Single-file downloads for the scripts: each AddTask runs one DownLoadTask in its own
// frame-stepped routine on this component; any number may run at once, all on the main
// thread.
#include <cstdint>
#include <functional>
#include <string>

#include "boot/DownLoadTask.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class DownLoadTaskManager : public MonoSingleton<DownLoadTaskManager> {
public:
    using SuccessCallback = std::function<void(const std::string& filePath)>;

    /// Downloads the latest manifest's file `filePath` from `remoteUrl` and returns at
    /// once. Exactly one of `error` (an EUpdateError value) and `success` (the file path)
    /// is called, both optional. A path the latest manifest does not list (or a call before
    /// any manifest was fetched) and a path outside the data folder are logged as errors
    /// and reported as NetError on the next frame; nothing is requested.
    void AddTask(std::string remoteUrl, std::string filePath, DownLoadTask::ProgressCallback progress,
                 DownLoadTask::ErrorCallback error, SuccessCallback success);

private:
    Engine::Task Run(std::string remoteUrl, std::string filePath, DownLoadTask::ProgressCallback progress,
                     DownLoadTask::ErrorCallback error, SuccessCallback success);
};

}  // namespace Orvane
