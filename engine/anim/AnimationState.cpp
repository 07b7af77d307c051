/*
 * Plays animations on numbered tracks by advancing each track's shared entry and reporting the
 * ends it passes. Both setters check the index and install a fresh entry through Put; Update then
 * reads that entry's time, loop flag and scales. A track is a slot in tracks_, null while nothing
 * plays, and no method shrinks the vector. Null data is replaced by a default-constructed set, so
 * lookups need no null check.
 */
#include "engine/anim/AnimationState.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

void CheckTrack(int trackIndex, const char* what) {
    if (trackIndex < 0) throw ArgumentError(std::string(what) + ": track index must be >= 0, got " + std::to_string(trackIndex));
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonAnimationSet> data)
    : data_(data ? std::move(data) : std::make_shared<const SkeletonAnimationSet>()) {}

void AnimationState::SetData(std::shared_ptr<const SkeletonAnimationSet> data) {
    data_ = data ? std::move(data) : std::make_shared<const SkeletonAnimationSet>();
    ClearTracks();
}

// Callers must have rejected negative indexes, which the cast would turn into huge ones. Index 3
// on an empty vector grows it to four slots, the first three null.
std::shared_ptr<TrackEntry> AnimationState::Put(int trackIndex, std::string name, float duration, bool loop, bool empty) {
    auto entry = std::make_shared<TrackEntry>();
    entry->trackIndex_ = trackIndex;
    entry->animation_ = std::move(name);
    entry->duration_ = duration;
    entry->empty_ = empty;
    entry->Loop = loop;
    if (tracks_.size() <= static_cast<std::size_t>(trackIndex)) tracks_.resize(static_cast<std::size_t>(trackIndex) + 1);
    tracks_[static_cast<std::size_t>(trackIndex)] = entry;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
    CheckTrack(trackIndex, "SetAnimation");
    const SkeletonAnimationInfo* animation = data_->FindAnimation(animationName);
    if (animation == nullptr) throw ArgumentError("Animation not found: " + animationName);
    return Put(trackIndex, animation->name, animation->duration, loop, false);
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int trackIndex, float mixDuration) {
    CheckTrack(trackIndex, "SetEmptyAnimation");
    auto entry = Put(trackIndex, TrackEntry::kEmptyAnimationName, 0.0f, false, true);
    entry->MixDuration = mixDuration > 0.0f ? mixDuration : 0.0f;
    return entry;
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex >= 0 && static_cast<std::size_t>(trackIndex) < tracks_.size())
        tracks_[static_cast<std::size_t>(trackIndex)].reset();
}

void AnimationState::ClearTracks() {
    for (auto& t : tracks_) t.reset();
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(trackIndex)];
}

void AnimationState::Update(float delta) {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        // The copy keeps the entry alive if a listener replaces the track, and indexing survives a
        // resize of tracks_.
        std::shared_ptr<TrackEntry> entry = tracks_[i];
        if (!entry) continue;
        const float step = delta * TimeScale * entry->TimeScale;
        // Zero or negative steps are ignored, so track time never runs backwards.
        if (step > 0.0f) entry->trackTime_ += step;
        if (entry->empty_) {
            // The track has mixed out: it is empty now.
            if (entry->trackTime_ + kTimeTolerance >= entry->MixDuration && tracks_[i] == entry) tracks_[i].reset();
            continue;
        }
        int reached = 0;  // how many times the end has been passed so far
        // A zero-length animation completes once, even when looping, which also avoids dividing by
        // zero. A 0.5 s loop at 1.6 s gives floor(3.2) = 3 ends.
        if (entry->duration_ <= 0.0f) reached = 1;
        else if (entry->Loop) reached = static_cast<int>(std::floor((entry->trackTime_ + kTimeTolerance) / entry->duration_));
        else reached = entry->trackTime_ + kTimeTolerance >= entry->duration_ ? 1 : 0;
        while (entry->completions_ < reached) {
            // Counted before the call, so a listener that calls Update does not get the same end
            // again.
            ++entry->completions_;
            if (Complete) Complete(entry);
            if (tracks_.size() <= i || tracks_[i] != entry) break;  // the listener replaced the track
        }
    }
}

}  // namespace Engine
