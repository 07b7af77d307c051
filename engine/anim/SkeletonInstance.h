#pragma once
// What the two skeletal-animation components share: the skeleton data asset, the
// animations read from it, the skeleton (colour) and the animation state (tracks).
// The data is read again whenever the asset changes; a malformed asset logs an error
// and leaves the skeleton without animations.
#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimationSet.h"
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"

namespace Engine {

class SkeletonInstance {
public:
    SkeletonInstance();

    Ref<SkeletonData> dataAsset() const noexcept { return asset_; }
    void SetDataAsset(Ref<SkeletonData> asset);

    const std::shared_ptr<Skeleton>& skeleton() const noexcept { return skeleton_; }
    /// The tracks, after (re)reading the data if the asset changed.
    const std::shared_ptr<AnimationState>& state();
    std::shared_ptr<const SkeletonAnimationSet> data();

    /// Starts `animation` on track 0 when it is not empty (an unknown name logs an error).
    void Start(const std::string& owner, const std::string& animation, bool loop);
    void Update(float delta);

private:
    void Refresh();

    Ref<SkeletonData> asset_;
    int loadedId_ = 0;  // instance id of the asset the data was read from (0: none)
    std::shared_ptr<Skeleton> skeleton_;
    std::shared_ptr<AnimationState> state_;
};

}  // namespace Engine
