#pragma once
// A half-line in 2D: an origin and a unit direction. The direction is normalised when
// set, so GetPoint(distance) is `distance` units from the origin.
#include <string>

#include "engine/math/Vector2.h"

namespace Engine {

class Ray2D {
public:
    /// Origin zero, direction zero (GetPoint is always the origin).
    Ray2D() = default;
    Ray2D(const Vector2& origin, const Vector2& direction) : origin_(origin), direction_(direction.normalized()) {}

    const Vector2& origin() const { return origin_; }
    void SetOrigin(const Vector2& value) { origin_ = value; }
    const Vector2& direction() const { return direction_; }
    /// Stored normalised (zero stays zero).
    void SetDirection(const Vector2& value) { direction_ = value.normalized(); }

    Vector2 GetPoint(float distance) const { return origin_ + direction_ * distance; }

    /// "Origin: (x, y), Dir: (x, y)".
    std::string ToString() const { return "Origin: " + origin_.ToString() + ", Dir: " + direction_.ToString(); }

private:
    Vector2 origin_;
    Vector2 direction_;
};

}  // namespace Engine
