/*
 * Keeps a clock for each animation layer and turns the clip events that a clock passes into method
 * calls. Update hands the scaled frame time to Advance for one layer at a time; Advance cuts it
 * into clip-local ranges, FireBetween picks and orders the events of a range, and Dispatch calls
 * the receivers. Receivers run in the middle of this walk and may call Play, disable the animator
 * or edit the clips. FireBetween therefore checks the animator and the layer's serial after each
 * dispatch and tells Advance to stop when the state is no longer the same one.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
namespace {

/// Loops walked in one frame at most (a tiny looping clip under a huge frame time).
constexpr int kMaxLoopsPerFrame = 1000;

}  // namespace

// Gaps count too: clips on layers 0 and 3 give 4 layers, and layers 1 and 2 stay without a clip.
int Animator::layerCount() const {
    int highest = 0;
    for (const AnimationClip& c : clips) highest = std::max(highest, c.layer);
    return highest + 1;
}

void Animator::EnsureLayers() {
    const auto count = static_cast<std::size_t>(layerCount());
    // Only grows, so layers that already play keep their clip and time when a clip on a higher
    // layer is added at run time.
    if (layers_.size() < count) layers_.resize(count);
}

// The caller must have made the layer first (EnsureLayers). Nothing fires here: `fresh` leaves the
// events at the start time to the next Advance, and the new serial ends an event walk still
// running for the old state, even when the same clip starts again.
void Animator::StartState(int layerIndex, int clipIndex, double time) {
    Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    layer.clip = clipIndex;
    layer.time = std::max(0.0, time);
    layer.fresh = true;
    ++layer.serial;
}

void Animator::OnEnable() {
    layers_.clear();
    EnsureLayers();
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        const auto it = std::find_if(clips.begin(), clips.end(), [l](const AnimationClip& c) { return c.layer == l; });
        // A layer without clips keeps clip -1, which Advance skips.
        if (it != clips.end()) StartState(l, static_cast<int>(it - clips.begin()), 0.0);
    }
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!isActiveAndEnabled()) return;
    EnsureLayers();
    // The search follows the order of the clip list, not the layer numbers: with layer -1 and
    // "Walk" listed first on layer 2 and then on layer 0, the one on layer 2 plays.
    const auto it = std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) {
        return c.name == stateName && (layer < 0 || c.layer == layer);
    });
    if (it == clips.end()) {
        Log::Warning("Animator '" + name() + "': no state '" + stateName + "'" +
                     (layer < 0 ? std::string() : " on layer " + std::to_string(layer)));
        return;
    }
    const int clipIndex = static_cast<int>(it - clips.begin());
    const int target = it->layer;
    if (target < 0) return;  // a clip on a negative layer belongs to no layer
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        // The clip already set on the layer keeps its time, even a non-looping one past its end;
        // an explicit time is needed to restart it.
        if (layers_[static_cast<std::size_t>(target)].clip == clipIndex) return;
        StartState(target, clipIndex, 0.0);
        return;
    }
    // Normalized 0.25 of a 2 s clip starts at 0.5 s; 1.5 starts a looping one at 3 s, halfway
    // through its second loop.
    StartState(target, clipIndex, static_cast<double>(normalizedTime) * it->length);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount())
        throw ArgumentError("GetCurrentAnimatorStateInfo: layer " + std::to_string(layer) + " is out of range (" +
                            std::to_string(layerCount()) + " layers)");
    AnimatorStateInfo info;
    // The range check above counts the layers of the current clips, while layers_ grows only in
    // OnEnable and Play. A layer known to the clips but not yet made gives a default info instead
    // of an error.
    if (static_cast<std::size_t>(layer) >= layers_.size()) return info;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (l.clip < 0 || static_cast<std::size_t>(l.clip) >= clips.size()) return info;
    const AnimationClip& clip = clips[static_cast<std::size_t>(l.clip)];
    info.name = clip.name;
    info.length = clip.length;
    info.loop = clip.loop;
    // The clock is not capped at the clip's end, so 5 s into a 2 s clip gives 2.5, looping or not.
    // A zero-length clip reports 1, as finished, which also avoids the division by zero.
    info.normalizedTime = clip.length > 0 ? static_cast<float>(l.time / clip.length) : 1.0f;
    return info;
}

void Animator::Update() {
    const double seconds = static_cast<double>(Time::deltaTime()) * speed;
    // The size is read again on each round because an event's Play can add layers.
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        if (IsDestroyRequested() || !isActiveAndEnabled()) return;  // an event ended the animator
        Advance(l, seconds);
    }
}

void Animator::Advance(int layerIndex, double seconds) {
    Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    if (layer.clip < 0 || static_cast<std::size_t>(layer.clip) >= clips.size()) return;
    // Copy: an event may change `clips` or start another state.
    const AnimationClip clip = clips[static_cast<std::size_t>(layer.clip)];
    const unsigned serial = layer.serial;
    const double start = layer.time;
    const bool inclusive = layer.fresh;
    // Cleared before any event runs: a receiver that restarts this layer sets it again, and that
    // must survive.
    layer.fresh = false;
    // Stopped or running backwards: at most the events at the start time fire, and events passed
    // on the way back stay silent.
    if (seconds <= 0) {
        if (inclusive) FireBetween(layerIndex, serial, clip, start, start, true);
        layer.time = std::max(0.0, start + seconds);
        return;
    }
    // Stored before the events fire, so a receiver that starts another state on this layer is not
    // overwritten afterwards.
    layer.time = start + seconds;
    const double length = clip.length;
    if (length <= 0) {  // a zero-length state is over at once: its events fire when it starts
        if (inclusive) FireBetween(layerIndex, serial, clip, 0.0, 0.0, true);
        return;
    }
    if (!clip.loop) {
        // With length 1, a step from 0.9 by 0.3 fires events after 0.9 up to 1.0; the next frame
        // starts at 1.2 and fires nothing. The second condition serves a state started exactly at
        // its end, whose end events would otherwise be lost.
        if (start < length || (inclusive && start <= length))
            FireBetween(layerIndex, serial, clip, start, std::min(start + seconds, length), inclusive);
        return;
    }
    // Example with length 1, start 2.75 and a step of 0.5: local is 0.75 and end 1.25, so the
    // first round fires up to 1.0, and the second fires 0 to 0.25 with both ends included.
    double local = std::fmod(start, length);
    // Rounding can leave fmod just under the length. Without this, the events at time 0, fired
    // when the last frame ended here, would fire a second time.
    if (length - local <= kTimeTolerance) local = 0;  // sits on a loop start already passed
    double remaining = seconds;
    bool from = inclusive;
    // A 1 ms clip under a 2 s frame would need 2000 rounds; events beyond the cap are dropped,
    // though the layer's time already covers the whole step.
    for (int loops = 0; loops < kMaxLoopsPerFrame; ++loops) {
        const double end = local + remaining;
        if (end + kTimeTolerance < length) {
            FireBetween(layerIndex, serial, clip, local, end, from);
            return;
        }
        if (!FireBetween(layerIndex, serial, clip, local, length, from)) return;
        remaining = std::max(0.0, end - length);
        local = 0;
        from = true;  // the next loop's events at time 0 fire too
        if (remaining <= kTimeTolerance) {  // the frame ends right on the next loop's start
            FireBetween(layerIndex, serial, clip, 0.0, 0.0, true);
            return;
        }
    }
}

// Returns false when a receiver ended the state or the animator, in which case the caller must
// fire nothing more. `clip` has to be the caller's own copy, as a receiver may change the clip
// list during the loop.
bool Animator::FireBetween(int layerIndex, unsigned serial, const AnimationClip& clip, double from, double to,
                           bool inclusive) {
    std::vector<std::size_t> order(clip.events.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Events may be authored in any order. Sorting indices leaves the clip untouched, and the
    // stable sort keeps the authored order for equal times.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clip.events[a].time < clip.events[b].time; });
    for (std::size_t i : order) {
        const AnimationEvent& e = clip.events[i];
        const double t = e.time;
        // The end belongs to the range and the start only when `inclusive`: an event at 0.5 fires
        // in the frame that ends at 0.5 and not again in the one that starts there.
        const bool inRange = (inclusive ? t + kTimeTolerance >= from : t > from + kTimeTolerance) && t <= to + kTimeTolerance;
        if (!inRange) continue;
        Dispatch(clip, e);
        // A receiver may have stopped this animator or started another state.
        if (IsDestroyRequested() || !isActiveAndEnabled()) return false;
        // The size comes first because a receiver may have disabled and enabled the animator,
        // which rebuilds layers_, perhaps with fewer entries.
        if (layers_.size() <= static_cast<std::size_t>(layerIndex) ||
            layers_[static_cast<std::size_t>(layerIndex)].serial != serial)
            return false;
    }
    return true;
}

void Animator::Dispatch(const AnimationClip& clip, const AnimationEvent& event) {
    // An event without a name is skipped silently and does not count as lacking a receiver.
    if (event.functionName.empty()) return;
    bool received = false;
    for (Component* component : sceneObject()->GetComponents<Component>()) {
        const TypeInfo* type = Registry::Instance().NearestType(*component);
        const MethodInfo* method = type != nullptr ? type->FindMethod(event.functionName) : nullptr;
        if (method == nullptr) continue;
        // The receiver's signature picks the parameter: a string, a float, an int, or none.
        const MethodOverload* chosen = nullptr;
        Value argument;
        // The first one-parameter overload of a supported kind wins and ends the search; one
        // without parameters is only the fallback. With Foo() and Foo(int), Foo(int) gets
        // intParameter whichever is listed first.
        for (const MethodOverload& o : method->overloads) {
            if (o.isStatic || o.params.size() > 1) continue;
            if (o.params.empty()) {
                if (chosen == nullptr) chosen = &o;
                continue;
            }
            const TypeDescKind kind = o.params[0].kind();
            if (kind == TypeDescKind::String || kind == TypeDescKind::Any) argument = Value(event.stringParameter);
            else if (kind == TypeDescKind::Float) argument = Value(event.floatParameter);
            else if (kind == TypeDescKind::Int) argument = Value(event.intParameter);
            else continue;
            chosen = &o;
            break;
        }
        if (chosen == nullptr) continue;
        // Set before the call, so a receiver that throws is logged as failed but not also as
        // missing.
        received = true;
        try {
            if (chosen->params.empty()) chosen->Invoke(Value(static_cast<Object*>(component)), {});
            else chosen->Invoke(Value(static_cast<Object*>(component)), std::span<const Value>(&argument, 1));
        } catch (const std::exception& e) {
            Log::Error("AnimationEvent '" + event.functionName + "' of '" + clip.name + "' on " + component->ToString() +
                       " failed: " + e.what());
        }
    }
    if (!received)
        Log::Error("AnimationEvent '" + event.functionName + "' on animation '" + clip.name + "' of '" + name() +
                   "' has no receiver");
}

}  // namespace Engine
