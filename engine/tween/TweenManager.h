#pragma once
// The per-runtime home of running tweens: Runtime::Subsystem<TweenManager>().
//
// Made on first use; it adds an Update-phase frame hook that advances every playing
// tween by Time's deltaTime, or by unscaledDeltaTime for tweens made independent with
// SetUpdate(true), both times DOTween::timeScale (Manual tweens wait for
// DOTween::ManualUpdate). Tweens made during a frame's tween update first move in the
// next frame; killed ones are dropped after the update. What a tween's getter, setter
// or callbacks throw is logged and the other tweens go on (a tween whose getter or
// setter throws is killed). The library's defaults live here, per runtime.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {

/// Settings new tweens start with, and the global time scale.
struct TweenDefaults {
    Ease defaultEaseType = Ease::OutQuad;
    float defaultEaseOvershootOrAmplitude = kDefaultOvershoot;
    float defaultEasePeriod = 0;
    bool defaultAutoKill = true;
    LoopType defaultLoopType = LoopType::Restart;
    UpdateType defaultUpdateType = UpdateType::Normal;
    bool defaultTimeScaleIndependent = false;
    AutoPlay defaultAutoPlay = AutoPlay::All;
    bool defaultRecyclable = false;
    bool useSafeMode = true;
    LogBehaviour logBehaviour = LogBehaviour::ErrorsOnly;
    float timeScale = 1.0f;
};

class TweenManager {
public:
    explicit TweenManager(Runtime& runtime);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The current runtime's manager (made on first use).
    static TweenManager& Current();
    /// The current runtime's defaults, or the built-in ones when there is no runtime.
    static const TweenDefaults& CurrentDefaults();

    TweenDefaults& defaults() noexcept { return defaults_; }

    /// Applies the defaults to a new tween and starts advancing it.
    void Add(const Tween::Ptr& tween);

    /// One frame: advances the Normal, Late and Fixed tweens.
    void Update(float deltaTime, float unscaledDeltaTime);
    /// Advances the Manual tweens.
    void ManualUpdate(float deltaTime, float unscaledDeltaTime);

    /// The live tweens (not killed, not nested in a sequence), oldest first.
    std::vector<Tween::Ptr> ActiveTweens() const;
    /// Kills (or completes and then kills) the live tweens that `match` picks; returns
    /// how many were live and picked.
    int Kill(const std::function<bool(const Tween&)>& match, bool complete = false);
    /// Completes the live, unfinished tweens that `match` picks; returns how many.
    int Complete(const std::function<bool(const Tween&)>& match, bool withCallbacks = true);
    /// Calls `action` on each live tween that `match` picks; returns how many.
    int ForEach(const std::function<bool(const Tween&)>& match, const std::function<void(Tween&)>& action);
    /// Drops every tween without running any callback.
    void Clear();
    std::size_t count() const noexcept { return tweens_.size(); }

private:
    void Advance(bool manual, float deltaTime, float unscaledDeltaTime);
    void Compact();

    Runtime& runtime_;
    Runtime::HookId hook_ = 0;
    TweenDefaults defaults_;
    std::vector<Tween::Ptr> tweens_;
    int updating_ = 0;
};

}  // namespace Engine
