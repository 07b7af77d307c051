/*
 * Declares a chainable settings record whose fields are read directly by Tween, its friend, since
 * there are no getters.
 */
#pragma once
// A reusable set of tween settings, applied with Tween::SetAs. Each setter records one
// setting; settings left alone are not applied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCallbacks.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {

// The setters return a plain reference, so chaining works for an object on the stack as well as
// for one held by a Ptr; shared_from_this needs the latter.
class TweenParams : public std::enable_shared_from_this<TweenParams> {
public:
    using Ptr = std::shared_ptr<TweenParams>;

    /// Forgets every recorded setting.
    void Clear();

    // The defaults are written on each call, so SetEase(ease) alone also resets an overshoot or
    // period recorded earlier.
    TweenParams& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);
    TweenParams& SetEase(AnimationCurve curve);
    TweenParams& SetLoops(int loops, std::optional<LoopType> loopType = std::nullopt);
    TweenParams& SetDelay(float delay);
    TweenParams& SetUpdate(bool isIndependentUpdate);
    TweenParams& SetUpdate(UpdateType updateType, bool isIndependentUpdate = false);
    // Takes the whole variant, so a number, a string or an explicit empty id can be recorded.
    TweenParams& SetId(TweenId id);
    TweenParams& SetTarget(Object* target);
    TweenParams& SetAutoKill(bool autoKill = true);
    TweenParams& SetRelative(bool isRelative = true);
    TweenParams& OnStart(TweenCallback callback);
    TweenParams& OnPlay(TweenCallback callback);
    TweenParams& OnUpdate(TweenCallback callback);
    TweenParams& OnStepComplete(TweenCallback callback);
    TweenParams& OnComplete(TweenCallback callback);
    TweenParams& OnKill(TweenCallback callback);

private:
    friend class Tween;

    // An empty optional means the setting was not recorded. At most one of ease_ and curve_ holds
    // a value.
    std::optional<Ease> ease_;
    // These two have no recorded state of their own; they are written together with ease_.
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
    std::optional<AnimationCurve> curve_;
    std::optional<int> loops_;
    std::optional<LoopType> loopType_;
    std::optional<float> delay_;
    std::optional<bool> independent_;
    std::optional<UpdateType> updateType_;
    std::optional<TweenId> id_;
    std::optional<Ref<Object>> target_;
    std::optional<bool> autoKill_;
    std::optional<bool> relative_;
    // An empty function stands for not recorded, so passing a null callback looks the same as
    // never setting one.
    TweenCallback onStart_, onPlay_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

}  // namespace Engine
