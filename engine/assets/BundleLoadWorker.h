#pragma once
// The asynchronous bundle loader: one worker thread, started on the first request, that
// opens queued bundle files in order (engine/assets/BundleReader.h) and marks each
// request done. Destroying it cancels what is still queued (those requests read as done
// with no bundle) and joins the thread. Engine internal.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/assets/AssetBundleCreateRequest.h"

namespace Engine {

class BundleLoadWorker {
public:
    using Job = std::shared_ptr<AssetBundleCreateRequest::State>;

    BundleLoadWorker() = default;
    ~BundleLoadWorker();
    BundleLoadWorker(const BundleLoadWorker&) = delete;
    BundleLoadWorker& operator=(const BundleLoadWorker&) = delete;

    void Post(Job job);

    /// Marks `job` done with `contents` (null for a failure) and wakes its waiters.
    static void Complete(AssetBundleCreateRequest::State& job, std::unique_ptr<BundleContents> contents);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace Engine
