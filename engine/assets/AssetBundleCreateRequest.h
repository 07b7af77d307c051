#pragma once
// An asynchronous bundle open (AssetBundle::LoadFromFileAsync). The loader's worker
// thread opens the archive and reads and checks its index; the main thread polls
// IsDone() and progress() (a task may co_await the request), then takes the bundle with
// assetBundle(), which creates the engine object at that point. A failed open reads as
// done with a null bundle; its error line is written when the worker finishes.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Ref.h"

namespace Engine {

class AssetBundle;
class AssetBundleRegistry;
struct BundleContents;

class AssetBundleCreateRequest {
public:
    /// What the worker and the main thread share.
    struct State {
        std::string path;
        std::atomic<float> progress{0.0f};
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::condition_variable finished;
        std::unique_ptr<BundleContents> contents;  // set before `done` on success
    };

    AssetBundleCreateRequest(std::shared_ptr<State> state, AssetBundleRegistry& registry,
                             std::weak_ptr<void> registryAlive);
    ~AssetBundleCreateRequest();
    AssetBundleCreateRequest(const AssetBundleCreateRequest&) = delete;
    AssetBundleCreateRequest& operator=(const AssetBundleCreateRequest&) = delete;

    const std::string& path() const noexcept { return state_->path; }
    bool IsDone() const noexcept { return state_->done.load(std::memory_order_acquire); }
    /// 0 to 1; exactly 1 once done.
    float progress() const noexcept { return IsDone() ? 1.0f : state_->progress.load(std::memory_order_relaxed); }

    /// The opened bundle (created by the first call), or null when opening failed, the same
    /// file is open already, or the runtime has gone. Called before IsDone(), it waits for
    /// the worker. Main thread only.
    AssetBundle* assetBundle();

private:
    std::shared_ptr<State> state_;
    AssetBundleRegistry* registry_;
    std::weak_ptr<void> registryAlive_;
    bool taken_ = false;
    Ref<AssetBundle> bundle_;
};

}  // namespace Engine
