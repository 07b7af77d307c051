/*
 * Moves bundle opening off the calling thread. Post queues a job, Run takes jobs one at a time and
 * reads the file outside the lock, and Complete publishes the result under the job's own mutex, so
 * waiting on a request does not hold up the queue.
 */
#include "engine/assets/BundleLoadWorker.h"

#include "engine/assets/BundleReader.h"
#include "engine/core/Log.h"

namespace Engine {

BundleLoadWorker::~BundleLoadWorker() {
    std::deque<Job> cancelled;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelled.swap(queue_);
    }
    wake_.notify_all();
    // Joins after mutex_ is released, because Run needs it to see stopping_. A read under way
    // finishes first and still delivers its contents.
    if (thread_.joinable()) thread_.join();
    for (auto& job : cancelled) Complete(*job, nullptr);
}

void BundleLoadWorker::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void BundleLoadWorker::Complete(AssetBundleCreateRequest::State& job, std::unique_ptr<BundleContents> contents) {
    {
        std::lock_guard lock(job.mutex);
        job.contents = std::move(contents);
        job.progress.store(1.0f, std::memory_order_relaxed);
        job.done.store(true, std::memory_order_release);
    }
    job.finished.notify_all();
}

void BundleLoadWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over a non-empty queue.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        std::string error;
        auto contents = ReadBundleFile(job->path, error, &job->progress);
        if (!contents) Log::Error(BundleOpenErrorLine(job->path, error));
        Complete(*job, std::move(contents));
    }
}

}  // namespace Engine
