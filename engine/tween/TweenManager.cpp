/*
 * Keeps a runtime's running tweens in one list and steps them from a frame hook registered at
 * construction. Update and ManualUpdate share Advance, which picks tweens by update type and
 * chooses the clock for each one. The bulk operations Kill and Complete go through ForEach, which
 * works on a snapshot of the list. Until destruction, entries leave the list only in Compact,
 * which does nothing while updating_ is above zero, so indices stay valid when a callback kills or
 * adds tweens.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

TweenManager::TweenManager(Runtime& runtime) : runtime_(runtime) {
    // The hook captures this, so it must be removed before the manager dies; the destructor does
    // that first.
    hook_ = runtime_.AddFrameHook(FramePhase::Update, [this] {
        const FrameClock& clock = runtime_.clock();
        Update(clock.deltaTime, clock.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    runtime_.RemoveFrameHook(hook_);
    // Dropped without callbacks: the scene objects they would touch are gone already.
    std::vector<Tween::Ptr> tweens = std::move(tweens_);
    // Callers may still hold some of these tweens, so each is killed rather than just released.
    for (const auto& t : tweens) t->KillQuietly();
}

TweenManager& TweenManager::Current() { return Runtime::Current().Subsystem<TweenManager>(); }

const TweenDefaults& TweenManager::CurrentDefaults() {
    // Lets a tween be configured before a runtime or manager exists; unlike Current, this lookup
    // does not create the manager.
    static const TweenDefaults builtIn;
    if (Runtime* runtime = Runtime::TryCurrent())
        if (TweenManager* manager = runtime->FindSubsystem<TweenManager>()) return manager->defaults_;
    return builtIn;
}

// Overwrites the tween's settings with the defaults, so custom settings must be applied after Add.
// There is no check for duplicates: a tween added twice would be advanced twice per frame.
void TweenManager::Add(const Tween::Ptr& tween) {
    if (!tween) return;
    Tween& t = *tween;
    t.ease_ = defaults_.defaultEaseType == Ease::Unset ? Ease::OutQuad : defaults_.defaultEaseType;
    // Sequences ignore the default ease and start out Linear.
    if (t.type_ == TweenType::Sequence) t.ease_ = Ease::Linear;
    t.overshoot_ = defaults_.defaultEaseOvershootOrAmplitude;
    t.period_ = defaults_.defaultEasePeriod;
    t.autoKill_ = defaults_.defaultAutoKill;
    t.loopType_ = defaults_.defaultLoopType;
    t.updateType_ = defaults_.defaultUpdateType;
    t.independent_ = defaults_.defaultTimeScaleIndependent;
    tweens_.push_back(tween);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) { Advance(false, deltaTime, unscaledDeltaTime); }

void TweenManager::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    Advance(true, deltaTime, unscaledDeltaTime);
}

void TweenManager::Advance(bool manual, float deltaTime, float unscaledDeltaTime) {
    ++updating_;
    // Callbacks may add or kill tweens while this runs: tweens added now sit past `count`
    // (they first move next frame), killed ones stay in place until Compact, which waits
    // for the outermost update. Each tween is held while it runs.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) {
        // A copy, not a reference: a callback that adds a tween can reallocate tweens_, and the
        // copy also keeps this tween alive.
        const Tween::Ptr tween = tweens_[i];
        // Nested tweens are skipped because their sequence moves them; advancing them here too
        // would count their time twice.
        if (!tween->IsActive() || tween->parent_) continue;
        if ((tween->updateType_ == UpdateType::Manual) != manual) continue;
        // The global scale applies to independent tweens too: an unscaled step of 0.02 with
        // timeScale 0.5 advances them by 0.01.
        const float dt = (tween->independent_ ? unscaledDeltaTime : deltaTime) * defaults_.timeScale;
        try {
            tween->Update(dt);
        } catch (const std::exception& e) {
            Log::Error(std::string("tween stopped: its getter or setter failed: ") + e.what());
            tween->KillQuietly();
        } catch (...) {
            Log::Error("tween stopped: its getter or setter failed with an unknown error");
            tween->KillQuietly();
        }
    }
    // Must come before Compact, which returns early while the counter is above zero.
    --updating_;
    Compact();
}

void TweenManager::Compact() {
    if (updating_ > 0) return;
    std::erase_if(tweens_, [](const Tween::Ptr& t) { return !t->IsActive() || t->parent_; });
}

std::vector<Tween::Ptr> TweenManager::ActiveTweens() const {
    std::vector<Tween::Ptr> out;
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->parent_) out.push_back(t);
    return out;
}

int TweenManager::ForEach(const std::function<bool(const Tween&)>& match, const std::function<void(Tween&)>& action) {
    int n = 0;
    // Iterates over a copy, so the action may kill or add tweens; those it adds are not visited.
    for (const Tween::Ptr& t : ActiveTweens()) {
        if (!t->IsActive() || !match(*t)) continue;  // an earlier action may have killed it
        ++n;
        action(*t);
    }
    Compact();
    return n;
}

int TweenManager::Kill(const std::function<bool(const Tween&)>& match, bool complete) {
    return ForEach(match, [complete](Tween& t) { t.Kill(complete); });
}

int TweenManager::Complete(const std::function<bool(const Tween&)>& match, bool withCallbacks) {
    // Finished tweens with auto-kill off are still live, so they are filtered out here and do not
    // count in the result.
    return ForEach([&match](const Tween& t) { return !t.IsComplete() && match(t); },
                   [withCallbacks](Tween& t) { t.Complete(withCallbacks); });
}

void TweenManager::Clear() {
    std::vector<Tween::Ptr> tweens = tweens_;
    for (const auto& t : tweens) t->KillQuietly();
    Compact();
}

}  // namespace Engine
