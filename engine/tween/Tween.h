#pragma once
// A tween: something that runs over time in loops, shaped by an ease, with callbacks.
//
// Timeline: after `delay` seconds the tween starts (Startup captures its start values),
// then plays `loops` loops of `Duration(false)` seconds each (-1: forever). Each frame
// the TweenManager advances every playing tween by the frame's scaled time, or by the
// unscaled time for tweens made independent with SetUpdate(true).
//
// Ending:
//   - Kill(): stops where it is; OnKill runs, OnComplete never does. Idempotent.
//   - Complete(): jumps to the end value, runs OnComplete exactly once, then kills the
//     tween unless auto-kill is off. Nothing happens on a killed or completed tween.
//   - The natural end is a Complete.
//   - A tween with a target (SetTarget, or any shortcut helper) whose target is
//     destroyed is killed at its next update without running any callback, so no
//     callback touches a freed object.
// Every callback runs from a copy, so a callback may kill, complete or restart its own
// tween, or create new tweens. A callback that throws is logged and the tween goes on.
//
// Settings return the tween itself (as a shared pointer) so calls chain:
//     DOTween::To(get, set, 1.0f, 0.5f)->SetEase(Ease::OutBack)->OnComplete(done);
// Tweens are shared: the manager holds the running ones, callers may keep theirs; a
// killed tween stays a valid, inactive object and drops its callbacks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCallbacks.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {

class TweenParams;
class Sequence;

/// A tween's id: none, a number or a string (a number and its decimal string differ).
using TweenId = std::variant<std::monostate, std::int64_t, std::string>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Ptr = std::shared_ptr<Tween>;

    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    TweenType tweenType() const noexcept { return type_; }

    // ---- settings (chainable) ----------------------------------------------------
    Ptr SetEase(Ease ease);
    Ptr SetEase(Ease ease, float overshoot);
    Ptr SetEase(Ease ease, float amplitude, float period);
    /// Curve easing: progress = curve.Evaluate(normalised time).
    Ptr SetEase(AnimationCurve curve);
    /// `loops` loops (-1: forever; 0 counts as 1) with the current loop type.
    Ptr SetLoops(int loops);
    Ptr SetLoops(int loops, LoopType loopType);
    /// Seconds before the start (negative counts as 0). Only before the tween started.
    Ptr SetDelay(float delay);
    /// `isIndependentUpdate`: advance by unscaled time (ignores Time's timeScale).
    Ptr SetUpdate(bool isIndependentUpdate);
    Ptr SetUpdate(UpdateType updateType, bool isIndependentUpdate = false);
    Ptr SetId(std::int64_t id);
    Ptr SetId(std::string id);
    /// The object the tween animates (null: none); the tween dies with it.
    Ptr SetTarget(Object* target);
    Ptr SetAutoKill(bool autoKill = true);
    /// End values count from the start value (end = start + given end).
    Ptr SetRelative(bool isRelative = true);
    /// Copies every setting of `params`.
    Ptr SetAs(const TweenParams& params);
    /// Copies the settings of another tween (id, target, ease, loops, delay, update,
    /// auto-kill, relative and callbacks).
    Ptr SetAs(const Tween& other);

    Ptr OnStart(TweenCallback callback);
    Ptr OnPlay(TweenCallback callback);
    Ptr OnPause(TweenCallback callback);
    Ptr OnUpdate(TweenCallback callback);
    Ptr OnStepComplete(TweenCallback callback);
    Ptr OnComplete(TweenCallback callback);
    Ptr OnKill(TweenCallback callback);

    // ---- control -------------------------------------------------------------------
    /// Stops the tween where it is (with `complete`: completes it first).
    void Kill(bool complete = false);
    /// Jumps to the end and runs the completion once (see the header comment).
    void Complete();
    /// Same; without `withCallbacks` OnComplete (and OnUpdate) are not run.
    void Complete(bool withCallbacks);
    void Pause();
    void Play();
    void TogglePause();
    /// Back to the start value and playing again (a completed tween that was not killed
    /// too); `includeDelay` waits the delay again.
    void Restart(bool includeDelay = true);
    /// Back to the start value, paused.
    void Rewind(bool includeDelay = true);
    /// Moves to `to` seconds (loops included, delay excluded); plays on with `andPlay`.
    void Goto(float to, bool andPlay = false);

    // ---- state ---------------------------------------------------------------------
    /// False once killed.
    bool IsActive() const noexcept { return active_; }
    bool IsPlaying() const noexcept { return active_ && playing_ && !complete_; }
    bool IsComplete() const noexcept { return complete_; }
    /// Whether the start values have been captured (the delay is over).
    bool IsStarted() const noexcept { return started_; }
    bool IsInitialized() const noexcept { return started_; }
    /// Seconds played, without the delay (with `includeLoops`: the earlier loops too).
    float Elapsed(bool includeLoops = true) const noexcept;
    float ElapsedPercentage(bool includeLoops = true) const noexcept;
    /// One loop's duration, or every loop's (-1 when the loops are infinite).
    float Duration(bool includeLoops = true) const noexcept;
    int CompletedLoops() const noexcept { return completedLoops_; }
    float Delay() const noexcept { return delay_; }
    float ElapsedDelay() const noexcept { return delayElapsed_; }
    int Loops() const noexcept { return loops_; }

    LoopType loopType() const noexcept { return loopType_; }
    Ease easeType() const noexcept { return ease_; }
    const std::optional<AnimationCurve>& easeCurve() const noexcept { return curve_; }
    float easeOvershootOrAmplitude() const noexcept { return overshoot_; }
    float easePeriod() const noexcept { return period_; }
    bool isIndependentUpdate() const noexcept { return independent_; }
    UpdateType updateType() const noexcept { return updateType_; }
    bool autoKill() const noexcept { return autoKill_; }
    bool isRelative() const noexcept { return relative_; }
    const TweenId& id() const noexcept { return id_; }
    /// The target (null when none was set or it was destroyed).
    Object* target() const noexcept { return target_.Get(); }
    /// Multiplies this tween's time.
    float timeScale() const noexcept { return timeScale_; }
    void SetTimeScale(float scale) noexcept { timeScale_ = scale; }
    /// The sequence this tween was added to, or null.
    Sequence* sequenceParent() const noexcept { return parent_; }

    bool HasId(std::int64_t id) const noexcept;
    bool HasId(std::string_view id) const noexcept;

    /// Advances by `dt` seconds (the TweenManager's frame step; tweens inside a sequence
    /// are advanced by their sequence instead).
    void Update(float dt);

protected:
    Tween(TweenType type, float duration);

    /// Captures the start values (once, when the delay is over or on Complete/Goto).
    virtual void Startup() = 0;
    /// Shows the state at `position` seconds into loop `loopIndex` (0-based), time
    /// already mirrored for backward yoyo loops.
    virtual void ApplyAt(int loopIndex, float position) = 0;
    /// Drops the value getter and setter (after a kill).
    virtual void ReleaseTargets() {}

    /// Eased progress at `position` seconds into a loop (curve or kind).
    float EasedProgress(float position) const;
    void SetDuration(float duration) noexcept { duration_ = duration; }
    float duration() const noexcept { return duration_; }

    /// Runs `callback` (a copy), logging what it throws.
    static void Fire(const TweenCallback& callback, const char* what);

private:
    friend class Sequence;
    friend class TweenManager;

    void EnsureStarted();
    void Render(int loopIndex, float position);
    /// Plays forward from position_ through any loop ends.
    void Advance(bool withCallbacks);
    /// The last loop is over: shows the end, marks complete, runs the completion.
    void FinishAtEnd(bool withCallbacks);
    /// The tween as driven by its sequence: moved to `time` (delay included).
    void SequenceGoto(float time);
    void SequenceRewind();
    int FiniteLoops() const noexcept { return loops_ < 0 ? 1 : (loops_ == 0 ? 1 : loops_); }
    void KillQuietly();

    TweenType type_;
    float duration_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    std::optional<AnimationCurve> curve_;
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
    bool independent_ = false;
    UpdateType updateType_ = UpdateType::Normal;
    bool autoKill_ = true;
    bool relative_ = false;
    TweenId id_;
    Ref<Object> target_;
    bool hasTarget_ = false;
    float timeScale_ = 1.0f;
    Sequence* parent_ = nullptr;

    TweenCallback onStart_, onPlay_, onPause_, onUpdate_, onStepComplete_, onComplete_, onKill_;

    bool active_ = true;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool delayDone_ = false;
    float delayElapsed_ = 0;
    float position_ = 0;  // seconds into the current loop
    int generation_ = 0;  // bumped by every jump, so a loop notices a callback's Restart/Goto
    int completedLoops_ = 0;
};

}  // namespace Engine
