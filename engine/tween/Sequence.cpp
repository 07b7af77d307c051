/*
 * Plays tweens and callbacks along one shared timeline. Items are added before the start, each
 * with a start time and length, and stretch the sequence's duration as needed. On each update
 * ApplyAt turns the position into a time, rewinds tweens that lie ahead, then moves the others and
 * fires the callbacks crossed since the last update.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

Sequence::SequencePtr Sequence::Create() { return std::make_shared<Sequence>(Key{}); }

// Linear, so that item times are not distorted by easing unless the caller asks for it.
Sequence::Sequence(Key) : Tween(TweenType::Sequence, 0) { ease_ = Ease::Linear; }

Sequence::SequencePtr Sequence::Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }

bool Sequence::CanAdd(const char* what) const {
    if (IsActive() && !IsStarted()) return true;
    Log::Warning(std::string("Sequence.") + what + ": the sequence has started or was killed; nothing added");
    return false;
}

// A tween can have only one parent. The link is a raw pointer, which ReleaseTargets clears.
bool Sequence::Adopt(const Tween::Ptr& tween) {
    if (!tween || tween.get() == this || !tween->IsActive() || tween->IsStarted() || tween->parent_) {
        Log::Warning("Sequence: a tween that is null, killed, started or nested elsewhere cannot be added");
        return false;
    }
    tween->parent_ = this;
    return true;
}

void Sequence::AddItem(Item item) {
    SetDuration(std::max(duration(), item.start + item.length));
    items_.push_back(std::move(item));
}

Sequence::SequencePtr Sequence::Append(const Tween::Ptr& tween) {
    return Insert(duration(), tween);
}

// Joins at the start of the last inserted tween. Intervals and callbacks do not move that point:
// after a tween at 0 lasting 2 and an interval of 1, Join still places at 0, while Append places
// at 3.
Sequence::SequencePtr Sequence::Join(const Tween::Ptr& tween) { return Insert(lastStart_, tween); }

Sequence::SequencePtr Sequence::Insert(float atPosition, const Tween::Ptr& tween) {
    if (!CanAdd("Insert") || !Adopt(tween)) return Self();
    Item item;
    item.start = std::max(0.0f, atPosition);
    // The full span, delay and loops included: 0.5 + 2 * 3 = 6.5.
    item.length = tween->Delay() + tween->duration() * static_cast<float>(tween->FiniteLoops());
    item.tween = tween;
    lastStart_ = item.start;
    AddItem(std::move(item));
    return Self();
}

Sequence::SequencePtr Sequence::AppendInterval(float interval) {
    // Adds no item; the longer duration alone pushes back whatever is appended next.
    if (CanAdd("AppendInterval")) SetDuration(duration() + std::max(0.0f, interval));
    return Self();
}

Sequence::SequencePtr Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallback(duration(), std::move(callback));
}

Sequence::SequencePtr Sequence::InsertCallback(float atPosition, TweenCallback callback) {
    if (!CanAdd("InsertCallback")) return Self();
    Item item;
    item.start = std::max(0.0f, atPosition);
    item.callback = std::move(callback);
    AddItem(std::move(item));
    return Self();
}

void Sequence::ApplyAt(int loopIndex, float position) {
    const float total = duration();
    const float time = total > 0 ? EasedProgress(position) * total : 0.0f;
    // A new Restart/Incremental loop starts over; a yoyo loop runs back from where it is.
    if (loopIndex != lastLoop_) {
        // Set below 0 so that a callback at time 0 counts as crossed.
        if (lastLoop_ < 0 || loopType() != LoopType::Yoyo) lastPosition_ = -1;
        lastLoop_ = loopIndex;
    }
    // Tweens that have not begun at `time` go back to their start, latest first, so
    // that an earlier tween of the same value shows through.
    for (std::size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        if (item.tween && time - item.start <= 0 && item.tween->IsStarted()) item.tween->SequenceRewind();
    }
    // IsActive is checked each round because a callback may kill the sequence.
    for (std::size_t i = 0; i < items_.size() && IsActive(); ++i) {
        Item& item = items_[i];
        if (!item.tween) {
            // The previous time is excluded and the new one included, so a callback at 1.0 fires
            // on the step 0.9 to 1.0 and not again on 1.0 to 1.1.
            const bool forward = lastPosition_ < item.start && item.start <= time;
            const bool backward = time <= item.start && item.start < lastPosition_;
            if (forward || backward) Fire(item.callback, "sequence callback");
            continue;
        }
        const float local = time - item.start;
        if (local <= 0) continue;
        if (local + kTimeTolerance >= item.length && item.tween->IsComplete()) continue;
        // Capped at the length, so a large step still lands the tween exactly on its end.
        item.tween->SequenceGoto(std::min(local, item.length));
    }
    lastPosition_ = time;
}

// Drops the callbacks with whatever they captured, and detaches each child before killing it.
void Sequence::ReleaseTargets() {
    for (Item& item : items_) {
        item.callback = nullptr;
        if (item.tween) {
            item.tween->parent_ = nullptr;
            item.tween->Kill();
        }
    }
}

}  // namespace Engine
