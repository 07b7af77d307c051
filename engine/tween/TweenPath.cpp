/*
 * Builds a curve from points and finds positions on it by distance travelled. The constructor
 * turns the points into segments of one of three kinds, then samples them in order into
 * cumulative_, a running table of chord lengths. Evaluate searches that table to turn a share of
 * the length into a segment and a local parameter, and SegmentPoint computes the position. The
 * table and the segments must keep matching, since a sample's index alone tells which segment it
 * belongs to.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Uniform Catmull-Rom: runs from p1 at t = 0 to p2 at t = 1, while p0 and p3 only shape the
// tangents.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vector3 CubicBezier(const Vector3& p0, const Vector3& c1, const Vector3& c2, const Vector3& p3, float t) {
    const float u = 1 - t;
    return (u * u * u) * p0 + (3 * u * u * t) * c1 + (3 * u * t * t) * c2 + (t * t * t) * p3;
}

}  // namespace

TweenPath::TweenPath(PathType type, std::vector<Vector3> points, int resolution, bool closed)
    : resolution_(std::max(1, resolution)) {
    if (points.empty()) points.push_back(Vector3(0, 0, 0));
    // Skipped when the points already end at the start, which would add a segment without length.
    if (closed && points.size() > 1 && points.back() != points.front()) points.push_back(points.front());
    first_ = points.front();
    last_ = points.back();
    const std::size_t n = points.size();

    switch (type) {
        case PathType::CatmullRom:
            for (std::size_t i = 0; i + 1 < n; ++i) {
                Segment s;
                s.kind = Kind::CatmullRom;
                s.p1 = points[i];
                s.p2 = points[i + 1];
                // On a closed path the last point repeats the first, so the neighbours across the
                // seam are points[n - 2] and points[1]. For A, B, C, A the first segment takes C
                // as p0 and the last takes B as p3. An open end is mirrored instead: x values 1
                // and 3 give -1 before the start.
                const bool loop = closed && n > 2;
                s.p0 = i > 0 ? points[i - 1] : (loop ? points[n - 2] : 2.0f * points[0] - points[1]);
                s.p3 = i + 2 < n ? points[i + 2] : (loop ? points[1] : 2.0f * points[n - 1] - points[n - 2]);
                segments_.push_back(s);
            }
            break;
        case PathType::CubicBezier: {
            // The closing point (if any) is not part of the groups: it closes with a line.
            const std::size_t given = closed && n > 1 ? n - 1 : n;
            Vector3 from = points[0];
            std::size_t i = 1;
            // Needs a whole group of three. With 8 points, groups start at 1 and 4, and point 7 is
            // left over for a straight line.
            for (; i + 2 < given; i += 3) {
                Segment s;
                s.kind = Kind::Bezier;
                s.p0 = from;
                s.p1 = points[i + 1];
                s.p2 = points[i + 2];
                // The waypoint comes first in its group but is the segment's end, hence the
                // reordering.
                s.p3 = points[i];
                segments_.push_back(s);
                from = points[i];
            }
            if (i < given) {
                Log::Warning("cubic Bezier path: " + std::to_string(given - 1) +
                             " points are not groups of three (waypoint, control 1, control 2); the last " +
                             std::to_string(given - i) + " are joined by straight lines");
                for (; i < given; ++i) {
                    AddLinear(from, points[i]);
                    from = points[i];
                }
            }
            if (given < n) AddLinear(from, points[n - 1]);
            break;
        }
        case PathType::Linear:
        default:
            for (std::size_t i = 0; i + 1 < n; ++i) AddLinear(points[i], points[i + 1]);
            break;
    }
    if (!segments_.empty()) {
        const Segment& end = segments_.back();
        // A Bezier path ends on its last waypoint, while points.back() may be a control point.
        // Catmull-Rom segments end at p2, the other kinds at p3.
        last_ = end.kind == Kind::CatmullRom ? end.p2 : end.p3;
    }

    // One entry per sample plus the leading zero: 3 segments at resolution 10 give 31 entries.
    cumulative_.reserve(segments_.size() * static_cast<std::size_t>(resolution_) + 1);
    cumulative_.push_back(0.0f);
    Vector3 previous = first_;
    for (int s = 0; s < segmentCount(); ++s) {
        for (int k = 1; k <= resolution_; ++k) {
            const Vector3 p = SegmentPoint(s, static_cast<float>(k) / static_cast<float>(resolution_));
            cumulative_.push_back(cumulative_.back() + Vector3::Distance(previous, p));
            previous = p;
        }
    }
}

void TweenPath::AddLinear(const Vector3& a, const Vector3& b) {
    Segment s;
    s.kind = Kind::Linear;
    s.p0 = a;
    s.p3 = b;
    segments_.push_back(s);
}

Vector3 TweenPath::SegmentPoint(int index, float t) const {
    const Segment& s = segments_[static_cast<std::size_t>(index)];
    switch (s.kind) {
        case Kind::CatmullRom: return CatmullRom(s.p0, s.p1, s.p2, s.p3, t);
        case Kind::Bezier: return CubicBezier(s.p0, s.p1, s.p2, s.p3, t);
        case Kind::Linear: break;
    }
    return Vector3::LerpUnclamped(s.p0, s.p3, t);
}

Vector3 TweenPath::Evaluate(float progress) const {
    // Written as a negation so that a NaN progress also returns the first point.
    if (segments_.empty() || !(progress > 0)) return first_;
    if (progress >= 1) return last_;
    const float total = length();
    if (total <= 0) return first_;
    const float distance = progress * total;
    // The sample interval [k, k + 1] holding `distance`.
    const auto after = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    // The table starts at 0 and distance is positive, so the search lands at index 1 or later and
    // k cannot go below zero. The min covers a distance that rounds up to the total, where the
    // search returns the end.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(after - cumulative_.begin()), cumulative_.size() - 1) - 1;
    const float span = cumulative_[k + 1] - cumulative_[k];
    const float frac = span > 0 ? (distance - cumulative_[k]) / span : 0.0f;
    // Sample index to curve parameter: at resolution 10, k = 13 and frac = 0.5 give u = 1.35,
    // which is segment 1 at t = 0.35.
    const float u = (static_cast<float>(k) + frac) / static_cast<float>(resolution_);
    // At the very end u can equal the segment count; the min keeps the last segment, with t = 1.
    const int segment = std::min(segmentCount() - 1, static_cast<int>(std::floor(u)));
    return SegmentPoint(segment, std::clamp(u - static_cast<float>(segment), 0.0f, 1.0f));
}

}  // namespace Engine
