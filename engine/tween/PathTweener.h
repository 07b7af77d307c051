#pragma once
// A tween that moves a transform along a path (TweenPath) through given points.
//
// The path starts at the transform's position when the tween starts (world or local,
// as made) and runs through the waypoints; with SetRelative the waypoints are offsets
// from that start. Incremental loops shift the path by (last - first) per finished
// loop. The eased progress is clamped to 0..1 on the path. Made through DOPath and
// DOLocalPath (engine/tween/ShortcutExtensions.h).
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/Tweener.h"

namespace Engine {

class Transform;

class PathTweener final : public Tweener {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<PathTweener> Create(Transform& target, std::vector<Vector3> waypoints, float duration,
                                               PathType pathType = PathType::Linear, PathMode pathMode = PathMode::Full3D,
                                               int resolution = 10, bool local = false);
    /// For Create only (the key is private).
    PathTweener(Key, Transform& target, std::vector<Vector3> waypoints, float duration, PathType pathType,
                PathMode pathMode, int resolution, bool local);

    /// `closePath`: the path returns to its start. The axis locks are stored only.
    std::shared_ptr<PathTweener> SetOptions(bool closePath, AxisConstraint lockPosition = AxisConstraint::None,
                                            AxisConstraint lockRotation = AxisConstraint::None);

    PathType pathType() const noexcept { return pathType_; }
    PathMode pathMode() const noexcept { return pathMode_; }
    int resolution() const noexcept { return resolution_; }
    bool isLocal() const noexcept { return local_; }
    const std::vector<Vector3>& waypoints() const noexcept { return waypoints_; }
    /// The path built at the start; null before it.
    const TweenPath* path() const noexcept { return path_ ? &*path_ : nullptr; }

protected:
    void Startup() override;
    void ApplyAt(int loopIndex, float position) override;

private:
    Ref<Transform> transform_;
    std::vector<Vector3> waypoints_;
    PathType pathType_;
    PathMode pathMode_;
    int resolution_;
    bool local_;
    bool closed_ = false;
    std::optional<TweenPath> path_;
};

}  // namespace Engine
