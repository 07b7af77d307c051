/*
 * Steps one bundle request to its end, either polled once per frame through Update or blocked on
 * through WaitForCompletion; both fetch the bundle through TakeResult.
 */
#include "resources/AssetBundleLoadOperation.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace Orvane {

std::string FormatProgress(float value) {
    char buffer[32];
    // The text is not null-terminated, so the string is built from the range up to result.ptr.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(std::string assetBundleName,
                                                             std::shared_ptr<Engine::AssetBundleCreateRequest> request,
                                                             std::string requesterName)
    : AssetBundleName(std::move(assetBundleName)), m_Request(std::move(request)), RequesterName(std::move(requesterName)) {}

bool AssetBundleLoadAssetOperation::Update() {
    const float progress = m_Request ? m_Request->progress() : 0.0f;
    Engine::Log::Info("downloadProgress = " + FormatProgress(progress));
    if (!m_Request || !m_Request->IsDone()) return true;
    TakeResult();
    return false;
}

bool AssetBundleLoadAssetOperation::IsDone() const { return m_Request && m_Request->IsDone(); }

void AssetBundleLoadAssetOperation::TakeResult() {
    // Several callers may ask for the result, but only the first fetches it; later calls keep what
    // it got, even when that was null. Without a request the flag stays unset.
    if (resultTaken_ || !m_Request) return;
    resultTaken_ = true;
    assetBundle = m_Request->assetBundle();
}

Engine::AssetBundle* AssetBundleLoadAssetOperation::WaitForCompletion() {
    // Taking the bundle from a request that is still running waits for the loader thread;
    // a synchronous caller blocks its frame anyway.
    TakeResult();
    return assetBundle.Get();
}

}  // namespace Orvane
