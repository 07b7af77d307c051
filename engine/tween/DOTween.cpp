/*
 * Forwards the static tween calls to the current runtime's TweenManager. The factories build a
 * tween or sequence and register it there before returning it, so the caller can go on configuring
 * a tween that is already managed. The control calls turn a target or id into a predicate and pass
 * it to the manager with the action to run, while the queries walk the manager's active list
 * themselves. No state is kept here.
 */
#include "engine/tween/DOTween.h"

#include <utility>

#include "engine/core/Object.h"

namespace Engine {
namespace {

// Shared by the tween factories. The manager and the caller both receive the same tween object, so
// settings chained on the result act on the managed one.
template <class T>
std::shared_ptr<TweenerCore<T>> Make(DOGetter<T> getter, DOSetter<T> setter, T endValue, float duration) {
    auto tween = TweenerCore<T>::Create(std::move(getter), std::move(setter), endValue, duration);
    TweenManager::Current().Add(tween);
    return tween;
}

// A null `target` matches nothing, not even tweens that have no target, so a call such as
// Kill(nullptr) cannot sweep up unrelated tweens.
auto ByTarget(const Object* target) {
    return [target](const Tween& t) { return target && t.target() == target; };
}
auto ById(std::int64_t id) {
    return [id](const Tween& t) { return t.HasId(id); };
}
// Captures the view, not the characters, so the predicate must not outlive the caller's string.
// The functions below use it only for the length of one manager call or loop.
auto ById(std::string_view id) {
    return [id](const Tween& t) { return t.HasId(id); };
}
bool Any(const Tween&) { return true; }

}  // namespace

std::shared_ptr<TweenerCore<float>> DOTween::To(DOGetter<float> getter, DOSetter<float> setter, float endValue,
                                                float duration) {
    return Make<float>(std::move(getter), std::move(setter), endValue, duration);
}
std::shared_ptr<TweenerCore<Vector2>> DOTween::To(DOGetter<Vector2> getter, DOSetter<Vector2> setter,
                                                  Vector2 endValue, float duration) {
    return Make<Vector2>(std::move(getter), std::move(setter), endValue, duration);
}
std::shared_ptr<TweenerCore<Vector3>> DOTween::To(DOGetter<Vector3> getter, DOSetter<Vector3> setter,
                                                  Vector3 endValue, float duration) {
    return Make<Vector3>(std::move(getter), std::move(setter), endValue, duration);
}
std::shared_ptr<TweenerCore<Color>> DOTween::To(DOGetter<Color> getter, DOSetter<Color> setter, Color endValue,
                                                float duration) {
    return Make<Color>(std::move(getter), std::move(setter), endValue, duration);
}

// Wraps the colour accessors as float accessors, so an ordinary float tween can drive the alpha.
// Either accessor may be empty: without a getter, alpha reads as 0 and the other channels come
// from a default Color; without a setter, nothing is written.
std::shared_ptr<TweenerCore<float>> DOTween::ToAlpha(DOGetter<Color> getter, DOSetter<Color> setter, float endValue,
                                                     float duration) {
    auto get = [getter] { return getter ? getter().a : 0.0f; };
    auto set = [getter, setter](float alpha) {
        if (!setter) return;
        // The colour is read again on each write, so changes made to red, green or blue while the
        // tween runs are kept. If red goes from 1 to 0.5 midway, the next write stores 0.5 with
        // the new alpha.
        Color c = getter ? getter() : Color();
        c.a = alpha;
        setter(c);
    };
    return Make<float>(get, set, endValue, duration);
}

// The getter returns the constant `from`, and the callback takes the setter's place, so no
// variable has to hold the value.
std::shared_ptr<TweenerCore<float>> DOTween::Virtual(float from, float to, float duration,
                                                     std::function<void(float)> onVirtualUpdate) {
    auto tween = Make<float>([from] { return from; }, std::move(onVirtualUpdate), to, duration);
    // Set after Make, because adding a tween to the manager applies the default settings; in the
    // other order the default ease could win.
    tween->SetEase(Ease::Linear);
    return tween;
}

// The sequence is registered while still empty. Fill it before it starts, since it refuses
// additions afterwards.
std::shared_ptr<Sequence> DOTween::MakeSequence() {
    auto sequence = Sequence::Create();
    TweenManager::Current().Add(sequence);
    return sequence;
}

void DOTween::Manage(const Tween::Ptr& tween) { TweenManager::Current().Add(tween); }

int DOTween::Kill(const Object* target, bool complete) { return TweenManager::Current().Kill(ByTarget(target), complete); }
int DOTween::Kill(std::int64_t id, bool complete) { return TweenManager::Current().Kill(ById(id), complete); }
int DOTween::Kill(std::string_view id, bool complete) { return TweenManager::Current().Kill(ById(id), complete); }
// Uses the predicate that accepts every tween, so the manager needs no separate path for the "All"
// calls.
int DOTween::KillAll(bool complete) { return TweenManager::Current().Kill(Any, complete); }

int DOTween::Complete(const Object* target, bool withCallbacks) {
    return TweenManager::Current().Complete(ByTarget(target), withCallbacks);
}
int DOTween::Complete(std::int64_t id, bool withCallbacks) {
    return TweenManager::Current().Complete(ById(id), withCallbacks);
}
int DOTween::Complete(std::string_view id, bool withCallbacks) {
    return TweenManager::Current().Complete(ById(id), withCallbacks);
}
int DOTween::CompleteAll(bool withCallbacks) { return TweenManager::Current().Complete(Any, withCallbacks); }

int DOTween::Pause(const Object* target) {
    // The count returned is the manager's own; the action's result is not looked at, so it does
    // not tell how many tweens changed state.
    return TweenManager::Current().ForEach(ByTarget(target), [](Tween& t) { t.Pause(); });
}
int DOTween::Pause(std::string_view id) {
    return TweenManager::Current().ForEach(ById(id), [](Tween& t) { t.Pause(); });
}
int DOTween::PauseAll() { return TweenManager::Current().ForEach(Any, [](Tween& t) { t.Pause(); }); }
int DOTween::Play(const Object* target) {
    return TweenManager::Current().ForEach(ByTarget(target), [](Tween& t) { t.Play(); });
}
int DOTween::Play(std::string_view id) {
    return TweenManager::Current().ForEach(ById(id), [](Tween& t) { t.Play(); });
}
int DOTween::PlayAll() { return TweenManager::Current().ForEach(Any, [](Tween& t) { t.Play(); }); }
int DOTween::Restart(const Object* target, bool includeDelay) {
    return TweenManager::Current().ForEach(ByTarget(target), [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int DOTween::Restart(std::string_view id, bool includeDelay) {
    return TweenManager::Current().ForEach(ById(id), [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int DOTween::RestartAll(bool includeDelay) {
    return TweenManager::Current().ForEach(Any, [includeDelay](Tween& t) { t.Restart(includeDelay); });
}

namespace {
// Stops at the first match. With `alsoPlaying` a match that is not playing is passed over and the
// search goes on, so one paused tween does not hide a playing one with the same target.
template <class Match>
bool Tweening(Match match, bool alsoPlaying) {
    for (const auto& t : TweenManager::Current().ActiveTweens())
        if (match(*t) && (!alsoPlaying || t->IsPlaying())) return true;
    return false;
}
}  // namespace

bool DOTween::IsTweening(const Object* target, bool alsoCheckIfIsPlaying) {
    return Tweening(ByTarget(target), alsoCheckIfIsPlaying);
}
bool DOTween::IsTweening(std::int64_t id, bool alsoCheckIfIsPlaying) { return Tweening(ById(id), alsoCheckIfIsPlaying); }
bool DOTween::IsTweening(std::string_view id, bool alsoCheckIfIsPlaying) {
    return Tweening(ById(id), alsoCheckIfIsPlaying);
}

int DOTween::TotalPlayingTweens() {
    int n = 0;
    for (const auto& t : TweenManager::Current().ActiveTweens())
        if (t->IsPlaying()) ++n;
    return n;
}

// Counts paused tweens too, unlike TotalPlayingTweens.
int DOTween::TotalActiveTweens() { return static_cast<int>(TweenManager::Current().ActiveTweens().size()); }

void DOTween::Clear(bool) { TweenManager::Current().Clear(); }

void DOTween::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    TweenManager::Current().ManualUpdate(deltaTime, unscaledDeltaTime);
}

// Returns a reference into the manager, so assigning to a field changes the current runtime's
// defaults directly.
TweenDefaults& DOTween::Defaults() { return TweenManager::Current().defaults(); }

std::shared_ptr<TweenerCore<float>> DOVirtual::Float(float from, float to, float duration,
                                                     std::function<void(float)> onVirtualUpdate) {
    return DOTween::Virtual(from, to, duration, std::move(onVirtualUpdate));
}

// Builds a sequence whose only item is a callback at its end. With a delay of 2, the interval
// extends the duration from 0 to 2 and AppendCallback then places the callback at 2. The interval
// must come first: in the other order the callback would sit at 0 and fire at the start. A
// negative delay counts as 0.
std::shared_ptr<Sequence> DOVirtual::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    auto sequence = DOTween::MakeSequence();
    sequence->AppendInterval(delay);
    sequence->AppendCallback(std::move(callback));
    sequence->SetUpdate(UpdateType::Normal, ignoreTimeScale);
    return sequence;
}

}  // namespace Engine
