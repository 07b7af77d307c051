#pragma once
// The tween library's entry point: makes tweens and controls them by target or id.
//
//     auto t = DOTween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f);
//     t->SetEase(Ease::InOutCirc)->OnComplete([] { ... });
//     DOTween::Kill(transform);            // every tween whose target is `transform`
//
// Every function works on the current runtime's TweenManager; the defaults and the
// global time scale are that manager's (per runtime). Transform and UI shortcuts are in
// engine/tween/ShortcutExtensions.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCallbacks.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"

namespace Engine {

class Object;

class DOTween {
public:
    DOTween() = delete;

    // ---- making tweens -------------------------------------------------------------
    static std::shared_ptr<TweenerCore<float>> To(DOGetter<float> getter, DOSetter<float> setter, float endValue,
                                                  float duration);
    static std::shared_ptr<TweenerCore<Vector2>> To(DOGetter<Vector2> getter, DOSetter<Vector2> setter,
                                                    Vector2 endValue, float duration);
    static std::shared_ptr<TweenerCore<Vector3>> To(DOGetter<Vector3> getter, DOSetter<Vector3> setter,
                                                    Vector3 endValue, float duration);
    static std::shared_ptr<TweenerCore<Color>> To(DOGetter<Color> getter, DOSetter<Color> setter, Color endValue,
                                                  float duration);
    /// Tweens only the alpha of a colour.
    static std::shared_ptr<TweenerCore<float>> ToAlpha(DOGetter<Color> getter, DOSetter<Color> setter, float endValue,
                                                       float duration);
    /// A tween of a value nobody reads: `onVirtualUpdate` gets each value.
    static std::shared_ptr<TweenerCore<float>> Virtual(float from, float to, float duration,
                                                       std::function<void(float)> onVirtualUpdate);
    static std::shared_ptr<Sequence> MakeSequence();

    /// Starts advancing a tween made directly through its Create (applies the defaults).
    static void Manage(const Tween::Ptr& tween);

    // ---- control by target or id (each returns how many tweens it touched) -------
    static int Kill(const Object* target, bool complete = false);
    static int Kill(std::int64_t id, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const Object* target, bool withCallbacks = true);
    static int Complete(std::int64_t id, bool withCallbacks = true);
    static int Complete(std::string_view id, bool withCallbacks = true);
    static int CompleteAll(bool withCallbacks = true);
    static int Pause(const Object* target);
    static int Pause(std::string_view id);
    static int PauseAll();
    static int Play(const Object* target);
    static int Play(std::string_view id);
    static int PlayAll();
    static int Restart(const Object* target, bool includeDelay = true);
    static int Restart(std::string_view id, bool includeDelay = true);
    static int RestartAll(bool includeDelay = true);
    /// Whether a live tween with this target or id exists (`alsoCheckIfIsPlaying`: and plays).
    static bool IsTweening(const Object* target, bool alsoCheckIfIsPlaying = false);
    static bool IsTweening(std::int64_t id, bool alsoCheckIfIsPlaying = false);
    static bool IsTweening(std::string_view id, bool alsoCheckIfIsPlaying = false);
    static int TotalPlayingTweens();
    static int TotalActiveTweens();
    /// Drops every tween without callbacks.
    static void Clear(bool destroy = false);
    /// Advances the tweens of UpdateType::Manual.
    static void ManualUpdate(float deltaTime, float unscaledDeltaTime);

    /// The current runtime's defaults (settable).
    static TweenDefaults& Defaults();
};

/// Tweens that drive no object.
class DOVirtual {
public:
    DOVirtual() = delete;
    /// `onVirtualUpdate` gets each value from `from` to `to` (linear unless eased).
    static std::shared_ptr<TweenerCore<float>> Float(float from, float to, float duration,
                                                     std::function<void(float)> onVirtualUpdate);
    /// Calls `callback` after `delay` seconds (unscaled with `ignoreTimeScale`).
    static std::shared_ptr<Sequence> DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);
};

}  // namespace Engine
