/*
 * Turns the worker's finished result into an engine bundle on the first successful pass through
 * assetBundle(), and hands back the same one afterwards.
 */
#include "engine/assets/AssetBundleCreateRequest.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRegistry.h"
#include "engine/assets/BundleReader.h"

namespace Engine {

AssetBundleCreateRequest::AssetBundleCreateRequest(std::shared_ptr<State> state, AssetBundleRegistry& registry,
                                                   std::weak_ptr<void> registryAlive)
    : state_(std::move(state)), registry_(&registry), registryAlive_(std::move(registryAlive)) {}

AssetBundleCreateRequest::~AssetBundleCreateRequest() = default;

AssetBundle* AssetBundleCreateRequest::assetBundle() {
    // A bundle unloaded since then reads null here and is not opened again.
    if (taken_) return bundle_.Get();
    if (registryAlive_.expired()) return nullptr;
    std::unique_ptr<BundleContents> contents;
    {
        std::unique_lock lock(state_->mutex);
        // The predicate returns at once if the worker has already finished, so a notification sent
        // earlier is not missed.
        state_->finished.wait(lock, [this] { return state_->done.load(std::memory_order_acquire); });
        contents = std::move(state_->contents);
    }
    // Set before the contents are checked, so a failed open is remembered as well.
    taken_ = true;
    if (!contents) return nullptr;
    bundle_ = registry_->Register(std::move(contents), state_->path);
    return bundle_.Get();
}

}  // namespace Engine
