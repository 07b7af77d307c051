#pragma once
// Pending asynchronous bundle loads of the asset bundle manager.
//
// An operation is what LoadAssetBundleSync hands back: a frame-stepped task waits on it
// with `co_await op` (anything with IsDone() is awaitable), and the manager's per-frame
// pump calls Update() until it reports that the load has finished. The enumerator
// members (Current, MoveNext, Reset) serve scripts that step an operation by hand:
// MoveNext() is true while the load is still running.
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Value.h"

namespace Orvane {

class AssetBundleMgr;

/// Abstract base of a pending load.
class AssetBundleLoadOperation {
public:
    virtual ~AssetBundleLoadOperation() = default;
    AssetBundleLoadOperation(const AssetBundleLoadOperation&) = delete;
    AssetBundleLoadOperation& operator=(const AssetBundleLoadOperation&) = delete;

    /// Always none.
    Engine::Value Current() const { return {}; }
    /// True while the load is still running (the negation of IsDone).
    bool MoveNext() const { return !IsDone(); }
    /// Does nothing.
    void Reset() {}

    /// One pump step; true while the pump must keep the operation for another frame.
    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;

protected:
    AssetBundleLoadOperation() = default;
};

/// The asynchronous load of one bundle file for one requester.
class AssetBundleLoadAssetOperation final : public AssetBundleLoadOperation {
public:
    AssetBundleLoadAssetOperation(std::string assetBundleName, std::shared_ptr<Engine::AssetBundleCreateRequest> request,
                                  std::string requesterName);

    /// Logs "downloadProgress = <progress>" on every call; true while the request is
    /// missing or still running. Once it is done, takes the bundle into `assetBundle`
    /// (none when the file failed to open) and returns false.
    bool Update() override;
    /// True when the request exists and reports done.
    bool IsDone() const override;

    /// Name of the bundle being loaded (its registry key).
    std::string AssetBundleName;
    /// The engine's request doing the work.
    std::shared_ptr<Engine::AssetBundleCreateRequest> m_Request;
    /// The opened bundle; none until the load has finished, and none when it failed.
    Engine::Ref<Engine::AssetBundle> assetBundle;
    /// Who asked for the bundle; becomes the first requester of its registry record.
    std::string RequesterName;

private:
    friend class AssetBundleMgr;
    /// Blocks the calling (main) thread until the request has finished, then takes its
    /// bundle like Update does and returns it: a synchronous load of the same bundle takes
    /// over this operation's result this way.
    Engine::AssetBundle* WaitForCompletion();
    /// Takes the bundle out of the request (once; waits for the request when it is still
    /// running).
    void TakeResult();

    bool resultTaken_ = false;
    /// Set once the manager has dealt with the operation (registered its result, handed it
    /// to a synchronous load, closed it, or dropped it), so that a second hand-over does
    /// nothing.
    bool handedOver_ = false;
};

/// `value` in the shortest decimal form that reads back as the same float ("0", "0.5",
/// "1", "0.33333334"), as the progress log line prints it.
std::string FormatProgress(float value);

}  // namespace Orvane
