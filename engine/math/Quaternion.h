#pragma once
// A rotation as a unit quaternion (x, y, z, w).
//
// Conventions of the engine's left-handed, Y-up space, angles in degrees:
// - `q * v` rotates the vector v; `a * b` is the rotation that applies b first, then a.
// - A positive angle turns clockwise as seen from the tip of the axis looking back at
//   the origin: AngleAxis(90, up) turns forward into right, AngleAxis(90, right) turns
//   up into forward, AngleAxis(90, forward) turns right into up.
// - Euler(x, y, z) rotates about Z first, then X, then Y (all about the fixed axes):
//   Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
// - == is approximate: true when Dot(a, b) > 1 - 1e-6 (q and -q, the same rotation,
//   compare unequal; use Angle() for that).
#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr float kEpsilon = 0.000001f;

    /// The identity rotation.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    /// Component 0..3 (x, y, z, w); throws ArgumentError for any other index.
    float operator[](int index) const;
    float& operator[](int index);

    void Set(float newX, float newY, float newZ, float newW)
    {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    /// The rotation about Z by z, then X by x, then Y by y degrees.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    /// Euler angles (x, y, z) such that Euler(angles) is this rotation, each in 0..360,
    /// except that an angle within 0.006 degrees below 360 comes out as a tiny negative
    /// (so that zero up to rounding does not read 359.99). x stays within -90..90 (that
    /// is 270..360 or 0..90). At x = +-90 (within ~0.0006 degrees) only y - z or y + z is
    /// defined: it all goes into y and z is 0.
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

    /// Rotation by angle degrees about axis (axis need not be unit; identity when zero).
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    /// The angle in 0..360 degrees and unit axis of this rotation (axis is right for the
    /// identity).
    void ToAngleAxis(float& angle, Vector3& axis) const;

    /// The rotation that turns fromDirection into toDirection along the shortest arc.
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    void SetFromToRotation(const Vector3& fromDirection, const Vector3& toDirection)
    {
        *this = FromToRotation(fromDirection, toDirection);
    }
    /// The rotation whose forward axis points along forward and whose up axis is as close
    /// to upwards as possible. Identity when forward is zero; when forward is parallel to
    /// upwards, the shortest rotation from forward to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up)
    {
        *this = LookRotation(view, up);
    }

    /// The conjugate: the inverse of a unit quaternion.
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// The angle in degrees (0..180) between the two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);

    /// q with length 1; identity when q is ~zero.
    static Quaternion Normalize(const Quaternion& q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    /// Spherical interpolation along the shortest arc, t clamped to 0..1.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Component-wise interpolation along the shortest arc, normalised; t clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Turns from towards to by at most maxDegreesDelta degrees (negative turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    /// "(x, y, z, w)" with five decimals.
    std::string ToString() const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

/// The rotation b followed by a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// point rotated by q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& point)
{
    // v' = v + w t + u x t with u = (x, y, z) and t = 2 (u x v).
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, point);
    return point + q.w * t + Vector3::Cross(u, t);
}

constexpr bool operator==(const Quaternion& a, const Quaternion& b)
{
    return Quaternion::Dot(a, b) > 1.0f - Quaternion::kEpsilon;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

}  // namespace Engine
