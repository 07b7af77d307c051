#pragma once
// A half-line in 3D: an origin and a unit direction. The direction is normalised when
// set, so GetPoint(distance) is `distance` units from the origin.
#include <string>

#include "engine/math/Vector3.h"

namespace Engine {

class Ray {
public:
    /// Origin zero, direction zero (GetPoint is always the origin).
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin_(origin), direction_(direction.normalized()) {}

    const Vector3& origin() const { return origin_; }
    void SetOrigin(const Vector3& value) { origin_ = value; }
    const Vector3& direction() const { return direction_; }
    /// Stored normalised (zero stays zero).
    void SetDirection(const Vector3& value) { direction_ = value.normalized(); }

    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

    /// "Origin: (x, y, z), Dir: (x, y, z)".
    std::string ToString() const { return "Origin: " + origin_.ToString() + ", Dir: " + direction_.ToString(); }

private:
    Vector3 origin_;
    Vector3 direction_;
};

}  // namespace Engine
