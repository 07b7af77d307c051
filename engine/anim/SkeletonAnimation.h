#pragma once
// The skeletal-animation stand-ins: named animations on numbered tracks, a skeleton with
// a colour and alpha, and nothing drawn.
//   SkeletonAnimation  a world figure; its drawing order is the MeshRenderer on the same
//                      object (added when missing)
//   SkeletonGraphic    the UI figure
// Both read their animations from `skeletonDataAsset` (format: SkeletonAnimationSet.h),
// start `startingAnimation` on track 0 (looping when `startingLoop`) when they awake,
// and advance their tracks each frame by the scaled frame time x `timeScale`.
#include <memory>
#include <string>

#include "engine/anim/SkeletonInstance.h"
#include "engine/core/Behaviour.h"

namespace Engine {

class SkeletonComponentBase : public Behaviour {
public:
    std::string startingAnimation;
    bool startingLoop = false;
    float timeScale = 1.0f;

    Ref<SkeletonData> skeletonDataAsset() const noexcept { return instance_.dataAsset(); }
    void SetSkeletonDataAsset(Ref<SkeletonData> asset) { instance_.SetDataAsset(std::move(asset)); }

    /// Scripts see these two as `AnimationState` and `Skeleton`.
    const std::shared_ptr<Engine::AnimationState>& animationState() { return instance_.state(); }
    const std::shared_ptr<Engine::Skeleton>& skeleton() const noexcept { return instance_.skeleton(); }
    /// The animations of the current asset (empty without one).
    std::shared_ptr<const SkeletonAnimationSet> GetSkeletonData() { return instance_.data(); }

protected:
    SkeletonComponentBase() = default;
    void Awake() override;
    void Update() override;

private:
    SkeletonInstance instance_;
};

class SkeletonAnimation final : public SkeletonComponentBase {
public:
    SkeletonAnimation() = default;

protected:
    void Awake() override;
};

class SkeletonGraphic final : public SkeletonComponentBase {
public:
    SkeletonGraphic() = default;
};

}  // namespace Engine
