/*
 * Locates a point within a parallelogram by solving two linear equations with Cramer's rule;
 * HitRect feeds a rect's world corners to HitCorners.
 */
#include "engine/ui/UiGeometry.h"

#include <cmath>

#include "engine/core/RectTransform.h"

namespace Engine {

RectHit HitCorners(const std::array<Vector3, 4>& c, const Vector2& p) {
    RectHit hit;
    // p = BL + u (BR - BL) + v (TL - BL), solved in the screen plane.
    const float ax = c[3].x - c[0].x, ay = c[3].y - c[0].y;  // along u
    const float bx = c[1].x - c[0].x, by = c[1].y - c[0].y;  // along v
    const float det = ax * by - ay * bx;
    // A determinant near zero means the edges are parallel or collapsed, so the default hit is
    // returned before the division.
    if (std::fabs(det) < 1e-8f) return hit;
    const float px = p.x - c[0].x, py = p.y - c[0].y;
    // With edges (100, 0) and (0, 50) and an offset of (25, 25), u is 1250 / 5000 = 0.25 and v is
    // 0.5.
    const float u = (px * by - py * bx) / det;
    const float v = (ax * py - ay * px) / det;
    hit.uv = Vector2(u, v);
    hit.worldPosition = Vector3(c[0].x + u * (c[3].x - c[0].x) + v * (c[1].x - c[0].x),
                                c[0].y + u * (c[3].y - c[0].y) + v * (c[1].y - c[0].y),
                                c[0].z + u * (c[3].z - c[0].z) + v * (c[1].z - c[0].z));
    hit.valid = true;
    hit.inside = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
    return hit;
}

RectHit HitRect(const RectTransform& rect, const Vector2& screenPoint) {
    return HitCorners(rect.GetWorldCorners(), screenPoint);
}

}  // namespace Engine
