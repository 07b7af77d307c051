#pragma once
// The tracks of a skeletal animation: each numbered track plays one named animation of
// the skeleton's data at a time.
//
// SetAnimation(track, name, loop) replaces what the track plays and returns its entry;
// a name the data lacks raises ArgumentError "Animation not found: <name>".
// SetEmptyAnimation(track, mixDuration) puts the empty animation ("<empty>") on the track,
// which mixes the track out over mixDuration seconds and then leaves it empty (at once,
// at the next update, for 0). ClearTrack/ClearTracks empty tracks at once. Update moves
// every track on by delta x TimeScale x the entry's TimeScale; `Complete` is called each
// time an entry reaches the end of its animation (once for a non-looping one, every loop
// for a looping one). Entries are shared: an entry stays readable after its track moved on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimationSet.h"

namespace Engine {

class TrackEntry {
public:
    static constexpr const char* kEmptyAnimationName = "<empty>";

    int TrackIndex() const noexcept { return trackIndex_; }
    const std::string& AnimationName() const noexcept { return animation_; }
    float AnimationDuration() const noexcept { return duration_; }
    bool IsEmptyAnimation() const noexcept { return empty_; }
    bool Loop = false;
    float TimeScale = 1.0f;
    float MixDuration = 0.0f;
    /// Seconds since the entry started.
    float TrackTime() const noexcept { return trackTime_; }
    /// Whether the animation has played to its end at least once.
    bool IsComplete() const noexcept { return trackTime_ >= duration_; }

private:
    friend class AnimationState;
    int trackIndex_ = 0;
    std::string animation_;
    float duration_ = 0.0f;
    bool empty_ = false;
    float trackTime_ = 0.0f;
    int completions_ = 0;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonAnimationSet> data = nullptr);

    /// Replaces the data (after a new skeleton asset); every track is cleared.
    void SetData(std::shared_ptr<const SkeletonAnimationSet> data);
    const SkeletonAnimationSet& Data() const noexcept { return *data_; }
    const std::shared_ptr<const SkeletonAnimationSet>& DataPtr() const noexcept { return data_; }

    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int trackIndex, float mixDuration);
    void ClearTrack(int trackIndex);
    void ClearTracks();
    /// The entry the track plays, or null.
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    /// 1 + the highest track index used so far.
    int TracksCount() const noexcept { return static_cast<int>(tracks_.size()); }

    void Update(float delta);

    float TimeScale = 1.0f;
    std::function<void(std::shared_ptr<TrackEntry>)> Complete;

private:
    std::shared_ptr<TrackEntry> Put(int trackIndex, std::string name, float duration, bool loop, bool empty);

    std::shared_ptr<const SkeletonAnimationSet> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

}  // namespace Engine
