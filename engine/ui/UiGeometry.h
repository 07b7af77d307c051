#pragma once
// Screen-space geometry of UI rectangles. A canvas renders in screen space, so world
// positions are screen pixels (origin bottom-left); a rotated or scaled rectangle
// projects to a parallelogram given by its world corners.
#include <array>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class RectTransform;

/// Where a screen point falls on a rectangle's projected parallelogram.
struct RectHit {
    /// Fractions along the bottom edge (u) and the left edge (v), 0..1 inside.
    Vector2 uv;
    /// The point on the rectangle's plane, in world space.
    Vector3 worldPosition;
    bool inside = false;
    /// False for a degenerate rectangle (then nothing else is set).
    bool valid = false;
};

/// Projects `screenPoint` onto `rect` (bottom-left, top-left, top-right, bottom-right
/// world corners). A degenerate (zero-area) rectangle never holds a point.
RectHit HitRect(const RectTransform& rect, const Vector2& screenPoint);
RectHit HitCorners(const std::array<Vector3, 4>& corners, const Vector2& screenPoint);

}  // namespace Engine
