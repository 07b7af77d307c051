/*
 * Carries out the longer Vector3 operations, working from arguments or the vector's own components
 * without shared state. Two build on others: SignedAngle adds a sign to Angle, and ProjectOnPlane
 * subtracts what Project returns. Zero-length input is tested before the divisions.
 */
#include "engine/math/Vector3.h"

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {

float Vector3::operator[](int index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw ArgumentError("Invalid Vector3 index!");
    }
}

float& Vector3::operator[](int index)
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw ArgumentError("Invalid Vector3 index!");
    }
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    Vector3 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // Coincident points return here, since the division by distance below would otherwise be 0 /
    // 0.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    float distance = std::sqrt(sqrDistance);
    return current + toTarget / distance * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength)
{
    if (v.sqrMagnitude() > maxLength * maxLength) {
        return v.normalized() * maxLength;
    }
    return v;
}

float Vector3::Angle(const Vector3& from, const Vector3& to)
{
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) {
        return 0.0f;
    }
    float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    // The axis supplies only the sign, not the plane of measurement: right to forward about up has
    // cross product (0, -1, 0), giving -90.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal)
{
    float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < Mathf::Epsilon) {
        return zero;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) scales by 6 / 4, giving (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal)
{
    // A near-zero planeNormal projects to zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}

std::string Vector3::ToString() const
{
    return detail::FormatTuple({x, y, z}, 2);
}

}  // namespace Engine
