#pragma once
// The geometry of a path tween: a curve through 3D points, walked at constant speed.
//
// Points[0] is the start. Between points the curve is
//   - Linear: straight segments;
//   - CatmullRom: a uniform Catmull-Rom spline through every point (the ends are
//     extended by mirroring the neighbouring point; a closed path wraps around);
//   - CubicBezier: the points after the start come in groups of three (waypoint,
//     control 1, control 2): the segment from the previous waypoint to the group's
//     waypoint is the cubic Bezier (previous, control 1, control 2, waypoint). Points
//     left over after the last whole group are joined by straight segments (with a
//     warning), so the path then ends on the last point given; otherwise it ends on
//     the last group's waypoint.
// Each segment is sampled `resolution` times; the samples' cumulative chord lengths
// map a progress 0..1 to a distance along the path and back to the curve, so the
// object moves at constant speed. Progress 0 and 1 are exactly the path's first and
// last point (first() and last()).
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {

class TweenPath {
public:
    TweenPath() = default;
    /// `closed`: the path returns to its first point.
    TweenPath(PathType type, std::vector<Vector3> points, int resolution = 10, bool closed = false);

    /// The point at `progress` (clamped to 0..1) of the path's length.
    Vector3 Evaluate(float progress) const;
    /// The sampled length.
    float length() const noexcept { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    int segmentCount() const noexcept { return static_cast<int>(segments_.size()); }
    /// Segment `index` at its own parameter `t` (0..1), not length-corrected.
    Vector3 SegmentPoint(int index, float t) const;
    const Vector3& first() const noexcept { return first_; }
    const Vector3& last() const noexcept { return last_; }

private:
    enum class Kind { Linear, CatmullRom, Bezier };
    struct Segment {
        Kind kind = Kind::Linear;
        Vector3 p0, p1, p2, p3;  // Linear: p0 -> p3; CatmullRom: p1 -> p2; Bezier: p0 -> p3
    };

    void AddLinear(const Vector3& a, const Vector3& b);

    std::vector<Segment> segments_;
    std::vector<float> cumulative_;  // length up to each sample: segments x resolution + 1
    int resolution_ = 10;
    Vector3 first_{0, 0, 0};
    Vector3 last_{0, 0, 0};
};

}  // namespace Engine
