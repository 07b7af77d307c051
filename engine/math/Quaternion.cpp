#include "engine/math/Quaternion.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {
namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

/// Brings an Euler angle into 0..360, leaving values a hair outside alone so that angles
/// that are 0 up to rounding do not come out as 359.99.
float MakePositive(double degrees)
{
    constexpr double kFlip = 0.0001 * kRad2Deg;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < -kFlip) {
        degrees += 360.0;
    } else if (degrees > 360.0 - kFlip) {
        degrees -= 360.0;
    }
    return static_cast<float>(degrees);
}

/// The rotation whose matrix has the orthonormal columns c0, c1, c2.
Quaternion FromBasis(const Vector3& c0, const Vector3& c1, const Vector3& c2)
{
    const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = 0.5f / std::sqrt(trace + 1.0f);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

float Quaternion::operator[](int index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw ArgumentError("Invalid Quaternion index!");
    }
}

float& Quaternion::operator[](int index)
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw ArgumentError("Invalid Quaternion index!");
    }
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // Closed form of AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward),
    // in double so that whole angles come out as exact as a float allows.
    const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const
{
    // The rotation matrix is R = Ry * Rx * Rz, whose entries give
    //   m12 = -sin x,  (m02, m22) ~ (sin y, cos y),  (m10, m11) ~ (sin z, cos z),
    // the last two scaled by cos x.
    double qx = x, qy = y, qz = z, qw = w;
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (length == 0.0) {
        return Vector3::zero;
    }
    qx /= length;
    qy /= length;
    qz /= length;
    qw /= length;
    const double m12 = 2.0 * (qy * qz - qx * qw);
    const double m02 = 2.0 * (qx * qz + qy * qw);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double m10 = 2.0 * (qx * qy + qz * qw);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    // |cos x| from the two entries that carry it; better conditioned near the poles than
    // asin(-m12). The input is exact, so y and z stay accurate until cos x is tiny.
    const double cosX = std::hypot(m02, m22);
    const double ex = std::atan2(-m12, cosX);
    double ey;
    double ez;
    if (cosX > 1e-5) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock (x within ~0.0006 degrees of +-90): only y - z (x = 90) or y + z
        // (x = -90) is defined; put it all in y.
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double m20 = 2.0 * (qx * qz - qy * qw);
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    return {MakePositive(ex * kRad2Deg), MakePositive(ey * kRad2Deg), MakePositive(ez * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis)
{
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double length = std::sqrt(ax * ax + ay * ay + az * az);
    if (length < Vector3::kEpsilon) {
        return identity;
    }
    const double half = angle * kDeg2Rad * 0.5;
    const double s = std::sin(half) / length;
    return {static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
            static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const
{
    const Quaternion q = Normalize(*this);
    const double vx = q.x, vy = q.y, vz = q.z;
    const double sinHalf = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (sinHalf < 1e-7) {
        angle = 0.0f;
        axis = Vector3::right;
        return;
    }
    angle = static_cast<float>(2.0 * std::atan2(sinHalf, static_cast<double>(q.w)) * kRad2Deg);
    axis = {static_cast<float>(vx / sinHalf), static_cast<float>(vy / sinHalf), static_cast<float>(vz / sinHalf)};
}

Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection)
{
    const Vector3 from = fromDirection.normalized();
    const Vector3 to = toDirection.normalized();
    if (from == Vector3::zero || to == Vector3::zero) {
        return identity;
    }
    const float cosine = Vector3::Dot(from, to);
    if (cosine >= 1.0f - kEpsilon) {
        return identity;
    }
    if (cosine <= -1.0f + kEpsilon) {
        // Opposite directions: half a turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(Vector3::right, from);
        if (axis.sqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::up, from);
        }
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(from, to);
    return Normalize({c.x, c.y, c.z, 1.0f + cosine});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards)
{
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero) {
        return identity;
    }
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) {
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    const float cosine = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    if (cosine > 1.0f - kEpsilon) {
        return 0.0f;
    }
    return static_cast<float>(std::acos(static_cast<double>(cosine)) * 2.0 * kRad2Deg);
}

Quaternion Quaternion::Normalize(const Quaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (length < Mathf::Epsilon) {
        return identity;
    }
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    double cosine = Dot(a, b);
    double sign = 1.0;
    if (cosine < 0.0) {
        // q and -q are the same rotation; go the short way round.
        cosine = -cosine;
        sign = -1.0;
    }
    if (cosine > 0.9995) {
        return LerpUnclamped(a, b, t);
    }
    const double theta = std::acos(cosine);
    const double sinTheta = std::sin(theta);
    const double wa = std::sin((1.0 - t) * theta) / sinTheta;
    const double wb = sign * std::sin(t * theta) / sinTheta;
    return Normalize({static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                      static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t)
{
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize({a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                      a.w + (sign * b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

std::string Quaternion::ToString() const
{
    return detail::FormatTuple({x, y, z, w}, 5);
}

}  // namespace Engine
