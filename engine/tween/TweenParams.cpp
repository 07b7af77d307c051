/*
 * Records tween settings for later use by Tween::SetAs. Most settings are optionals, so a value
 * that was set stays distinct from one never touched, even when it equals the default. Setters
 * overwrite earlier values and return the same object for chaining, and Clear brings everything
 * back to the unrecorded state.
 */
#include "engine/tween/TweenParams.h"

#include <utility>

namespace Engine {

void TweenParams::Clear() {
    // A new object supplies the member initialisers, so the ease defaults are written only in the
    // header.
    TweenParams fresh;
    ease_ = fresh.ease_;
    overshoot_ = fresh.overshoot_;
    period_ = fresh.period_;
    curve_.reset();
    loops_.reset();
    loopType_.reset();
    delay_.reset();
    independent_.reset();
    updateType_.reset();
    id_.reset();
    target_.reset();
    autoKill_.reset();
    relative_.reset();
    onStart_ = onPlay_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = nullptr;
}

TweenParams& TweenParams::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    ease_ = ease;
    overshoot_ = overshootOrAmplitude;
    period_ = period;
    // A kind and a curve exclude each other: whichever SetEase ran last clears the other.
    curve_.reset();
    return *this;
}

TweenParams& TweenParams::SetEase(AnimationCurve curve) {
    curve_ = std::move(curve);
    ease_.reset();
    return *this;
}

TweenParams& TweenParams::SetLoops(int loops, std::optional<LoopType> loopType) {
    loops_ = loops;
    // Without a loop type, one recorded earlier stays: SetLoops(2, Yoyo) and then SetLoops(5)
    // leaves 5 loops with Yoyo.
    if (loopType) loopType_ = loopType;
    return *this;
}

TweenParams& TweenParams::SetDelay(float delay) {
    // Stored as given; a negative delay is not clamped here.
    delay_ = delay;
    return *this;
}

TweenParams& TweenParams::SetUpdate(bool isIndependentUpdate) {
    // Leaves a recorded update type alone, while the overload below records both values and so
    // replaces an earlier independent flag, even with its default false.
    independent_ = isIndependentUpdate;
    return *this;
}

TweenParams& TweenParams::SetUpdate(UpdateType updateType, bool isIndependentUpdate) {
    updateType_ = updateType;
    independent_ = isIndependentUpdate;
    return *this;
}

TweenParams& TweenParams::SetId(TweenId id) {
    id_ = std::move(id);
    return *this;
}

TweenParams& TweenParams::SetTarget(Object* target) {
    // A null target is still recorded as a setting, which differs from never calling SetTarget.
    target_ = Ref<Object>(target);
    return *this;
}

TweenParams& TweenParams::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

TweenParams& TweenParams::SetRelative(bool isRelative) {
    relative_ = isRelative;
    return *this;
}

TweenParams& TweenParams::OnStart(TweenCallback callback) {
    // Replaces the earlier callback instead of adding to it; the other callback setters do the
    // same.
    onStart_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnPlay(TweenCallback callback) {
    onPlay_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnUpdate(TweenCallback callback) {
    onUpdate_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnStepComplete(TweenCallback callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnComplete(TweenCallback callback) {
    onComplete_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnKill(TweenCallback callback) {
    onKill_ = std::move(callback);
    return *this;
}

}  // namespace Engine
