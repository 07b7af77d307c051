/*
 * Evaluates Bezier points by repeated linear blending, the cubic form built on two quadratic ones.
 */
#include "effects/BezierMath.h"

namespace Orvane {

using Engine::Vector3;

Vector3 BezierMath::Bezier_2(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    // On one axis, points 0, 1, 0 at t = 0.5 give a = 0.5, b = 0.5 and the result 0.5.
    const float u = 1.0f - t;
    const Vector3 a = p0 * u + p1 * t;
    const Vector3 b = p1 * u + p2 * t;
    return a * u + b * t;
}

void BezierMath::Bezier_2ref(Vector3& outValue, const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    // The point is complete before the assignment, so outValue may be one of the control points.
    outValue = Bezier_2(p0, p1, p2, t);
}

Vector3 BezierMath::Bezier_3(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float u = 1.0f - t;
    return Bezier_2(p0, p1, p2, t) * u + Bezier_2(p1, p2, p3, t) * t;
}

void BezierMath::Bezier_3ref(Vector3& outValue, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                             const Vector3& p3, float t) {
    outValue = Bezier_3(p0, p1, p2, p3, t);
}

}  // namespace Orvane
