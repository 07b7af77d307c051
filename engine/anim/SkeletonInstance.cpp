/*
 * Keeps the animation state in step with the current data asset. The accessors for the state and
 * the data call Refresh first, so a changed asset is noticed on next use, without a separate
 * notification.
 */
#include "engine/anim/SkeletonInstance.h"

#include <exception>

#include "engine/core/Log.h"

namespace Engine {

SkeletonInstance::SkeletonInstance()
    : skeleton_(std::make_shared<Skeleton>()), state_(std::make_shared<AnimationState>()) {}

void SkeletonInstance::SetDataAsset(Ref<SkeletonData> asset) {
    asset_ = std::move(asset);
    Refresh();
}

void SkeletonInstance::Refresh() {
    const SkeletonData* current = asset_.Get();
    const int id = current != nullptr ? current->GetInstanceID() : 0;
    if (id == loadedId_) return;
    // Recorded before parsing, so a malformed asset is read and logged once, not again on every
    // frame's Update.
    loadedId_ = id;
    try {
        state_->SetData(SkeletonAnimationSet::FromAsset(current));
    } catch (const std::exception& e) {
        Log::Error(e.what());
        state_->SetData(nullptr);
    }
}

const std::shared_ptr<AnimationState>& SkeletonInstance::state() {
    Refresh();
    return state_;
}

std::shared_ptr<const SkeletonAnimationSet> SkeletonInstance::data() {
    Refresh();
    return state_->DataPtr();
}

void SkeletonInstance::Start(const std::string& owner, const std::string& animation, bool loop) {
    if (animation.empty()) return;
    try {
        // Errors are caught here so that a bad starting animation does not break the component's
        // Awake.
        state()->SetAnimation(0, animation, loop);
    } catch (const std::exception& e) {
        Log::Error("'" + owner + "': " + e.what());
    }
}

void SkeletonInstance::Update(float delta) { state()->Update(delta); }

}  // namespace Engine
