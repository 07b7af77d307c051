/*
 * Implements the out-of-line part of the vector: checked component access, two geometric
 * operations built on the header's inline arithmetic, and text formatting.
 */
#include "engine/math/Vector4.h"

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {

float Vector4::operator[](int index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw ArgumentError("Invalid Vector4 index!");
    }
}

float& Vector4::operator[](int index)
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw ArgumentError("Invalid Vector4 index!");
    }
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta)
{
    Vector4 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // Returning target at zero distance keeps the division below from being 0/0. A negative
    // maxDistanceDelta skips the reach test and moves away from target. With distance 5 and delta
    // 2 the step is 2/5 of toTarget.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    float distance = std::sqrt(sqrDistance);
    return current + toTarget / distance * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b)
{
    float sqrLength = b.sqrMagnitude();
    // Guards the division by b's squared length.
    if (sqrLength < Mathf::Epsilon) {
        return zero;
    }
    return b * (Dot(a, b) / sqrLength);
}

std::string Vector4::ToString() const
{
    return detail::FormatTuple({x, y, z, w}, 2);
}

}  // namespace Engine
