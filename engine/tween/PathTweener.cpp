/*
 * Moves a Transform along a path that is built only when the tween starts. Create stores the
 * waypoints and options, Startup reads the current position and builds the TweenPath from it, and
 * ApplyAt then evaluates that path on each update and writes the result in the same space, local
 * or world.
 */
#include "engine/tween/PathTweener.h"

#include <algorithm>
#include <utility>

#include "engine/core/Transform.h"

namespace Engine {

std::shared_ptr<PathTweener> PathTweener::Create(Transform& target, std::vector<Vector3> waypoints, float duration,
                                                 PathType pathType, PathMode pathMode, int resolution, bool local) {
    auto tween = std::make_shared<PathTweener>(Key{}, target, std::move(waypoints), duration, pathType, pathMode,
                                               resolution, local);
    // Lets the control calls that match by target find this tween through its transform.
    tween->SetTarget(&target);
    return tween;
}

PathTweener::PathTweener(Key, Transform& target, std::vector<Vector3> waypoints, float duration, PathType pathType,
                         PathMode pathMode, int resolution, bool local)
    : Tweener(duration),
      transform_(&target),
      waypoints_(std::move(waypoints)),
      pathType_(pathType),
      pathMode_(pathMode),
      resolution_(std::max(1, resolution)),
      local_(local) {}

std::shared_ptr<PathTweener> PathTweener::SetOptions(bool closePath, AxisConstraint, AxisConstraint) {
    // Ignored once started, because Startup has already built the path with the old value.
    if (!IsStarted()) closed_ = closePath;
    return std::static_pointer_cast<PathTweener>(shared_from_this());
}

void PathTweener::Startup() {
    Transform* t = transform_.Get();
    const Vector3 start = t ? (local_ ? t->localPosition() : t->position()) : Vector3(0, 0, 0);
    std::vector<Vector3> points;
    points.reserve(waypoints_.size() + 1);
    points.push_back(start);
    for (const Vector3& w : waypoints_) points.push_back(isRelative() ? start + w : w);
    path_.emplace(pathType_, std::move(points), resolution_, closed_);
}

void PathTweener::ApplyAt(int loopIndex, float position) {
    Transform* t = transform_.Get();
    if (!t || !path_) return;
    Vector3 p = path_->Evaluate(std::clamp(EasedProgress(position), 0.0f, 1.0f));
    // With first at x = 0 and last at x = 5, loop index 2 adds 10.
    if (loopType() == LoopType::Incremental) p += (path_->last() - path_->first()) * static_cast<float>(loopIndex);
    if (local_) t->SetLocalPosition(p);
    else t->SetPosition(p);
}

}  // namespace Engine
