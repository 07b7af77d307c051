/*
 * Runs each requested download as its own coroutine and turns its outcome into one callback.
 * AddTask moves its arguments into Run, whose frame owns them and the DownLoadTask until the end.
 * Run reads the result from IsDone, because Start returns no value.
 */
#include "boot/DownLoadTaskManager.h"

#include <memory>
#include <utility>

#include "boot/EUpdateError.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace Orvane {

void DownLoadTaskManager::AddTask(std::string remoteUrl, std::string filePath, DownLoadTask::ProgressCallback progress,
                                  DownLoadTask::ErrorCallback error, SuccessCallback success) {
    StartTask(
        Run(std::move(remoteUrl), std::move(filePath), std::move(progress), std::move(error), std::move(success)));
}

Engine::Task DownLoadTaskManager::Run(std::string remoteUrl, std::string filePath,
                                      DownLoadTask::ProgressCallback progress, DownLoadTask::ErrorCallback error,
                                      SuccessCallback success) {
    std::unique_ptr<DownLoadTask> task;
    try {
        // The error callback is copied, not moved, since the branch below still needs it when
        // construction throws.
        task = std::make_unique<DownLoadTask>(std::move(remoteUrl), filePath, std::move(progress), error);
    } catch (const Engine::EngineError& e) {
        Engine::Log::Error(std::string("AddTask: ") + e.what());
    }
    // Handled after the try block because C++ does not allow co_await inside a catch handler.
    if (!task) {
        co_await Engine::NextFrame{};  // the caller hears back after AddTask has returned
        if (error) error(static_cast<std::int32_t>(EUpdateError::NetError));
        co_return;
    }
    co_await task->Start();
    // After a failure only the error callback speaks; the task will never be done.
    if (!task->IsDone()) co_return;
    co_await *task;
    if (success) success(filePath);
}

}  // namespace Orvane
