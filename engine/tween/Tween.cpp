/*
 * Carries a tween through its delay, start, loops and end, and holds the settings and callbacks
 * that shape this. A free tween is moved by Update, which counts off the delay, starts the tween
 * once and lets Advance spend the elapsed time loop by loop; a nested one is moved by SequenceGoto
 * and SequenceRewind, while the public controls return early when parent_ is set. Both routes show
 * values through Render and end in FinishAtEnd. Callbacks may call back into the tween, so
 * generation_ is raised by calls that move it, and code that has just fired a callback compares it
 * before going on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenParams.h"

namespace Engine {

// A negative duration becomes 0, so later code has to handle just zero and positive lengths.
Tween::Tween(TweenType type, float duration) : type_(type), duration_(std::max(0.0f, duration)) {}

Tween::~Tween() = default;

// ---- settings -----------------------------------------------------------------------

Tween::Ptr Tween::SetEase(Ease ease) {
    // Unset is resolved to the default ease at the time of this call, so changing the defaults
    // later does not alter this tween.
    ease_ = ease == Ease::Unset ? TweenManager::CurrentDefaults().defaultEaseType : ease;
    // A curve takes precedence over the ease in EasedProgress, so it must be dropped here or the
    // new ease would have no effect.
    curve_.reset();
    return shared_from_this();
}

Tween::Ptr Tween::SetEase(Ease ease, float overshoot) {
    overshoot_ = overshoot;
    return SetEase(ease);
}

Tween::Ptr Tween::SetEase(Ease ease, float amplitude, float period) {
    // Amplitude shares the field used for overshoot, so whichever of the two overloads is called
    // last decides its value.
    overshoot_ = amplitude;
    period_ = period;
    return SetEase(ease);
}

Tween::Ptr Tween::SetEase(AnimationCurve curve) {
    curve_ = std::move(curve);
    return shared_from_this();
}

Tween::Ptr Tween::SetLoops(int loops) {
    // Any negative count is stored as -1, meaning endless, and 0 is raised to 1: SetLoops(-5)
    // gives -1 and SetLoops(0) plays once.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    return shared_from_this();
}

Tween::Ptr Tween::SetLoops(int loops, LoopType loopType) {
    loopType_ = loopType;
    return SetLoops(loops);
}

Tween::Ptr Tween::SetDelay(float delay) {
    // Once the tween has started its delay has been accounted for, so a later change is ignored.
    if (!started_) delay_ = std::max(0.0f, delay);
    return shared_from_this();
}

Tween::Ptr Tween::SetUpdate(bool isIndependentUpdate) {
    independent_ = isIndependentUpdate;
    return shared_from_this();
}

Tween::Ptr Tween::SetUpdate(UpdateType updateType, bool isIndependentUpdate) {
    updateType_ = updateType;
    independent_ = isIndependentUpdate;
    return shared_from_this();
}

Tween::Ptr Tween::SetId(std::int64_t id) {
    id_ = id;
    return shared_from_this();
}

Tween::Ptr Tween::SetId(std::string id) {
    id_ = std::move(id);
    return shared_from_this();
}

Tween::Ptr Tween::SetTarget(Object* target) {
    target_ = Ref<Object>(target);
    // An empty handle alone cannot tell a destroyed target from one that was not set. This flag
    // lets Update end a tween whose target died while leaving an untargeted one running.
    hasTarget_ = target != nullptr;
    return shared_from_this();
}

Tween::Ptr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return shared_from_this();
}

Tween::Ptr Tween::SetRelative(bool isRelative) {
    if (!started_) relative_ = isRelative;
    return shared_from_this();
}

// Copies just the settings that the parameters hold, leaving the others of this tween as they
// were. Delay and relative go through their setters, so they are ignored after the start.
Tween::Ptr Tween::SetAs(const TweenParams& p) {
    if (p.curve_) SetEase(*p.curve_);
    else if (p.ease_) SetEase(*p.ease_, p.overshoot_, p.period_);
    if (p.loopType_) loopType_ = *p.loopType_;
    if (p.loops_) SetLoops(*p.loops_);
    if (p.delay_) SetDelay(*p.delay_);
    if (p.updateType_) updateType_ = *p.updateType_;
    if (p.independent_) independent_ = *p.independent_;
    if (p.id_) id_ = *p.id_;
    if (p.target_) SetTarget(p.target_->Get());
    if (p.autoKill_) autoKill_ = *p.autoKill_;
    if (p.relative_) SetRelative(*p.relative_);
    if (p.onStart_) onStart_ = p.onStart_;
    if (p.onPlay_) onPlay_ = p.onPlay_;
    if (p.onUpdate_) onUpdate_ = p.onUpdate_;
    if (p.onStepComplete_) onStepComplete_ = p.onStepComplete_;
    if (p.onComplete_) onComplete_ = p.onComplete_;
    if (p.onKill_) onKill_ = p.onKill_;
    return shared_from_this();
}

// Unlike the TweenParams form, this copies values whether or not they were set, so an empty
// onComplete_ in `o` clears the one held here.
Tween::Ptr Tween::SetAs(const Tween& o) {
    id_ = o.id_;
    target_ = o.target_;
    hasTarget_ = o.hasTarget_;
    ease_ = o.ease_;
    curve_ = o.curve_;
    overshoot_ = o.overshoot_;
    period_ = o.period_;
    loops_ = o.loops_;
    loopType_ = o.loopType_;
    SetDelay(o.delay_);
    updateType_ = o.updateType_;
    independent_ = o.independent_;
    autoKill_ = o.autoKill_;
    SetRelative(o.relative_);
    onStart_ = o.onStart_;
    onPlay_ = o.onPlay_;
    onUpdate_ = o.onUpdate_;
    onStepComplete_ = o.onStepComplete_;
    onComplete_ = o.onComplete_;
    onKill_ = o.onKill_;
    return shared_from_this();
}

Tween::Ptr Tween::OnStart(TweenCallback c) {
    onStart_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnPlay(TweenCallback c) {
    onPlay_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnPause(TweenCallback c) {
    onPause_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnUpdate(TweenCallback c) {
    onUpdate_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnStepComplete(TweenCallback c) {
    onStepComplete_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnComplete(TweenCallback c) {
    onComplete_ = std::move(c);
    return shared_from_this();
}
Tween::Ptr Tween::OnKill(TweenCallback c) {
    onKill_ = std::move(c);
    return shared_from_this();
}

// ---- control ------------------------------------------------------------------------

void Tween::Kill(bool complete) {
    if (!active_ || parent_) return;  // a nested tween lives and dies with its sequence
    if (complete) {
        Complete();
        // Completing may already have killed the tween through auto-kill or a callback; going on
        // would run the kill a second time.
        if (!active_) return;
    }
    active_ = false;
    playing_ = false;
    // Taken out first because KillQuietly clears the callbacks. It is fired last, when the tween
    // is inactive, so a Kill from inside it returns at once.
    TweenCallback onKill = std::move(onKill_);
    KillQuietly();
    Fire(onKill, "OnKill");
}

void Tween::KillQuietly() {
    active_ = false;
    playing_ = false;
    // Dropping the callbacks releases what they capture, which breaks the ownership cycle of a
    // callback that holds a shared pointer to its own tween.
    onStart_ = onPlay_ = onPause_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = nullptr;
    ReleaseTargets();
}

void Tween::Complete() { Complete(true); }

void Tween::Complete(bool withCallbacks) {
    if (!active_ || complete_ || parent_) return;
    ++generation_;
    EnsureStarted();
    if (!active_ || complete_) return;
    // Finite loops end after the last loop; infinite ones end with the current loop.
    if (loops_ >= 0) completedLoops_ = FiniteLoops() - 1;
    FinishAtEnd(withCallbacks);
}

void Tween::Pause() {
    if (!active_ || !playing_ || parent_) return;
    playing_ = false;
    Fire(onPause_, "OnPause");
}

void Tween::Play() {
    if (!active_ || playing_ || complete_ || parent_) return;
    playing_ = true;
    // Before the start OnPlay is left to EnsureStarted, so it fires when the delay is over and not
    // twice.
    if (started_) Fire(onPlay_, "OnPlay");
}

void Tween::TogglePause() {
    if (playing_) Pause();
    else Play();
}

void Tween::Restart(bool includeDelay) {
    if (!active_ || parent_) return;
    ++generation_;
    complete_ = false;
    completedLoops_ = 0;
    position_ = 0;
    delayElapsed_ = 0;
    delayDone_ = !includeDelay || delay_ <= 0;
    // Without a start there is no start value to show. After one, the target returns to its
    // beginning at once, even if a delay is to be waited out again; started_ stays set, so Startup
    // and OnStart do not run again.
    if (started_) Render(0, 0);
    playing_ = true;
}

void Tween::Rewind(bool includeDelay) {
    if (!active_ || parent_) return;
    Restart(includeDelay);
    playing_ = false;
}

void Tween::Goto(float to, bool andPlay) {
    if (!active_ || parent_) return;
    ++generation_;
    EnsureStarted();
    if (!active_) return;
    complete_ = false;
    to = std::max(0.0f, to);
    const int total = loops_ < 0 ? -1 : FiniteLoops();
    if (duration_ <= 0) {
        if (total >= 0) {
            completedLoops_ = total - 1;
            FinishAtEnd(true);
        } else {
            Render(0, 0);
            playing_ = andPlay;
        }
        return;
    }
    int index = static_cast<int>(std::floor(to / duration_));
    float position = to - static_cast<float>(index) * duration_;
    // The tolerance makes a time just short of the end count as the end. With three loops of 2
    // seconds, 5 gives index 2 and position 1 and plays on from there, while 6 gives index 3 and
    // finishes. Loops jumped over fire no OnStepComplete.
    if (total >= 0 && (index >= total || (index == total - 1 && position + kTimeTolerance >= duration_))) {
        completedLoops_ = total - 1;
        FinishAtEnd(true);
        return;
    }
    completedLoops_ = index;
    position_ = position;
    Render(index, position);
    playing_ = andPlay;
}

// ---- state --------------------------------------------------------------------------

float Tween::Elapsed(bool includeLoops) const noexcept {
    // A finished tween has counted its last loop but still has position_ at the full duration, so
    // one loop is taken off. Three finished loops of 2 seconds give 2 * 2 + 2 = 6.
    const int before = std::max(0, complete_ ? completedLoops_ - 1 : completedLoops_);
    return position_ + (includeLoops ? static_cast<float>(before) * duration_ : 0.0f);
}

float Tween::Duration(bool includeLoops) const noexcept {
    if (!includeLoops) return duration_;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(FiniteLoops());
}

float Tween::ElapsedPercentage(bool includeLoops) const noexcept {
    // An endless tween has no total length, so its progress is measured within the current loop.
    const float full = includeLoops && loops_ >= 0 ? Duration(true) : duration_;
    if (full <= 0) return complete_ ? 1.0f : 0.0f;
    return std::clamp((includeLoops && loops_ >= 0 ? Elapsed(true) : position_) / full, 0.0f, 1.0f);
}

bool Tween::HasId(std::int64_t id) const noexcept {
    // The id holds either a number or a string, and the kinds do not match each other: 5 is not
    // found by "5".
    const auto* held = std::get_if<std::int64_t>(&id_);
    return held && *held == id;
}

bool Tween::HasId(std::string_view id) const noexcept {
    const auto* held = std::get_if<std::string>(&id_);
    return held && *held == id;
}

// ---- advancing ----------------------------------------------------------------------

void Tween::Update(float dt) {
    if (!active_ || !playing_ || complete_ || parent_) return;
    if (hasTarget_ && !target_) {
        KillQuietly();  // the target is gone: no callback may touch it
        return;
    }
    // Scaling comes before the delay check, so the time scale stretches or shortens the delay too.
    dt *= timeScale_;
    if (!delayDone_) {
        delayElapsed_ += dt;
        if (delayElapsed_ + kTimeTolerance < delay_) return;
        // Time beyond the delay goes into the tween instead of being lost: with a delay of 0.5,
        // 0.4 already waited and a step of 0.25, 0.15 is passed on.
        dt = std::max(0.0f, delayElapsed_ - delay_);
        delayElapsed_ = delay_;
        delayDone_ = true;
    }
    // Remembered so that a Restart, Goto or Complete called from OnStart or OnPlay is noticed
    // below; adding dt after one would shift the position it chose.
    const int generation = ++generation_;
    EnsureStarted();
    if (generation != generation_ || !active_ || !playing_ || complete_) return;
    position_ += dt;
    Advance(true);
}

void Tween::EnsureStarted() {
    if (started_) return;
    // Set before Startup and the callbacks, so a callback that calls Complete or Goto does not
    // start the tween again.
    started_ = true;
    delayDone_ = true;
    delayElapsed_ = delay_;
    Startup();
    const int generation = generation_;
    Fire(onStart_, "OnStart");
    if (generation == generation_ && active_ && playing_) Fire(onPlay_, "OnPlay");
}

void Tween::Render(int loopIndex, float position) {
    // Yoyo mirrors the odd loops, so at position 0.5 of 2 seconds loop 1 shows 1.5. With two loops
    // the last one ends at 0, back at the start value.
    const bool backwards = loopType_ == LoopType::Yoyo && loopIndex % 2 == 1;
    ApplyAt(loopIndex, backwards ? duration_ - position : position);
}

void Tween::Advance(bool withCallbacks) {
    const int total = loops_ < 0 ? -1 : FiniteLoops();
    for (;;) {
        if (duration_ > 0 && position_ + kTimeTolerance < duration_) {
            Render(completedLoops_, position_);
            if (withCallbacks) Fire(onUpdate_, "OnUpdate");
            return;
        }
        // A long step can cover several loops. With a duration of 1 and position 2.5 in loop 0,
        // the passes leave 1.5 and then 0.5, which is shown in loop 2; each loop crossed shows its
        // end and fires OnStepComplete.
        const float leftover = duration_ > 0 ? std::max(0.0f, position_ - duration_) : 0.0f;
        position_ = duration_;
        if (total >= 0 && completedLoops_ + 1 >= total) {
            FinishAtEnd(withCallbacks);
            return;
        }
        Render(completedLoops_, duration_);
        ++completedLoops_;
        const int generation = generation_;
        if (withCallbacks) Fire(onStepComplete_, "OnStepComplete");
        // A callback that restarted or moved the tween has set its own position, which the
        // leftover must not overwrite.
        if (generation != generation_ || !active_ || !playing_ || complete_) return;  // a callback took over
        position_ = leftover;
        if (duration_ <= 0) {  // a zero-length infinite loop: one loop per frame
            if (withCallbacks) Fire(onUpdate_, "OnUpdate");
            return;
        }
    }
}

void Tween::FinishAtEnd(bool withCallbacks) {
    position_ = duration_;
    Render(completedLoops_, duration_);
    ++completedLoops_;
    complete_ = true;
    playing_ = false;
    // Raised after the final state is in place, so that the check below can tell whether a
    // callback restarted the tween; auto-kill would otherwise end the new run. Nested tweens are
    // spared because their sequence may play them again.
    const int generation = ++generation_;
    if (withCallbacks) {
        Fire(onUpdate_, "OnUpdate");
        Fire(onStepComplete_, "OnStepComplete");
        Fire(onComplete_, "OnComplete");
    }
    if (generation == generation_ && active_ && complete_ && autoKill_ && !parent_) Kill();
}

void Tween::SequenceGoto(float time) {
    if (!active_) return;
    const float t = time - delay_;
    // Until its delay has passed, the tween must not start, since starting reads the start value
    // and fires OnStart.
    if (t <= 0 && !started_) return;
    EnsureStarted();
    if (!active_) return;
    const int total = FiniteLoops();  // infinite loops play once inside a sequence
    if (duration_ <= 0 || t + kTimeTolerance >= duration_ * static_cast<float>(total)) {
        // The sequence may show times past the end repeatedly; finishing just once keeps
        // OnComplete from firing on each of them.
        if (!complete_) {
            completedLoops_ = total - 1;
            FinishAtEnd(true);
        }
        return;
    }
    // Moving back before the end reopens a finished tween, so that it can finish again. With a
    // delay of 0.5 and two loops of 1 second, time 2 gives t = 1.5, index 1 and position 0.5.
    complete_ = false;
    const float clamped = std::max(0.0f, t);
    // The cap guards against the division rounding up to one past the last loop.
    const int index = std::min(total - 1, static_cast<int>(std::floor(clamped / duration_)));
    completedLoops_ = index;
    position_ = clamped - static_cast<float>(index) * duration_;
    Render(index, position_);
    Fire(onUpdate_, "OnUpdate");
}

void Tween::SequenceRewind() {
    // A tween that has not started has no start value to return to, so it is left alone. The
    // rewind fires no callbacks.
    if (!active_ || !started_) return;
    complete_ = false;
    completedLoops_ = 0;
    position_ = 0;
    Render(0, 0);
}

float Tween::EasedProgress(float position) const {
    // A zero-length tween counts as finished, which gives its end value and avoids dividing by
    // zero.
    const float t = duration_ > 0 ? position / duration_ : 1.0f;
    if (curve_) return curve_->Evaluate(t);
    return EvaluateEase(ease_, t, overshoot_, period_);
}

void Tween::Fire(const TweenCallback& callback, const char* what) {
    if (!callback) return;
    // Exceptions are logged and go no further, so a failing callback does not interrupt the
    // advance of its tween.
    TweenCallback copy = callback;  // the callback may replace or drop the original
    try {
        copy();
    } catch (const std::exception& e) {
        Log::Error(std::string("tween ") + what + " callback failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("tween ") + what + " callback failed with an unknown error");
    }
}

}  // namespace Engine
