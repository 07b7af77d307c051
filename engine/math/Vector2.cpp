/*
 * Carries out the longer Vector2 operations: checked indexing, stepping, length clamping, angles
 * and text. None keeps state between calls. SignedAngle takes its size from Angle, which divides
 * out the lengths, so inputs need not be normalised.
 */
#include "engine/math/Vector2.h"

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {

float Vector2::operator[](int index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    default: throw ArgumentError("Invalid Vector2 index!");
    }
}

float& Vector2::operator[](int index)
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    default: throw ArgumentError("Invalid Vector2 index!");
    }
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta)
{
    Vector2 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // A negative step must not be squared into a match: at distance 3, a step of -5 skips this
    // branch and moves 5 away from target.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    float distance = std::sqrt(sqrDistance);
    return current + toTarget / distance * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength)
{
    if (v.sqrMagnitude() > maxLength * maxLength) {
        return v.normalized() * maxLength;
    }
    return v;
}

float Vector2::Angle(const Vector2& from, const Vector2& to)
{
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) {
        return 0.0f;
    }
    // Rounding can leave the ratio just above 1, where acos would return NaN.
    float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to)
{
    // From (1, 0) to (0, 1) the cross term is 1, giving +90; swapped, it is -1, giving -90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

std::string Vector2::ToString() const
{
    return detail::FormatTuple({x, y}, 2);
}

}  // namespace Engine
