#pragma once
// The animations of a skeleton, read from a SkeletonData asset.
//
// Stand-in format of the asset's text (JSON; the members of "animations" in order):
//
//     {"animations": {"idle": {"duration": 1.0}, "win": {"duration": 2.5}}}
//
// "duration" is in seconds (>= 0; a missing one is 0). Anything else in the document is
// ignored, so richer skeleton files that carry this member read as well.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SkeletonData;

struct SkeletonAnimationInfo {
    std::string name;
    float duration = 0.0f;
};

class SkeletonAnimationSet {
public:
    SkeletonAnimationSet() = default;
    explicit SkeletonAnimationSet(std::vector<SkeletonAnimationInfo> animations) : animations_(std::move(animations)) {}

    /// Parses the stand-in format; ArgumentError "<what>: <problem>" when it is malformed.
    static std::shared_ptr<const SkeletonAnimationSet> Parse(std::string_view json, std::string_view what);
    /// The asset's animations; an empty set for a null asset.
    static std::shared_ptr<const SkeletonAnimationSet> FromAsset(const SkeletonData* asset);

    const std::vector<SkeletonAnimationInfo>& animations() const noexcept { return animations_; }
    int animationCount() const noexcept { return static_cast<int>(animations_.size()); }
    std::vector<std::string> animationNames() const;
    /// The animation named exactly `name`, or null.
    const SkeletonAnimationInfo* FindAnimation(std::string_view name) const noexcept;

private:
    std::vector<SkeletonAnimationInfo> animations_;
};

}  // namespace Engine
