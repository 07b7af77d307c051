#pragma once
// An axis-aligned box given by its centre and extents (half its size). Contains() and
// Intersects() include the faces. == compares centre and extents approximately.
#include <string>

#include "engine/math/Vector3.h"

namespace Engine {

struct Bounds {
    Vector3 center;
    /// Half the size on each axis.
    Vector3 extents;

    constexpr Bounds() = default;
    /// Note: takes the full size, not the extents.
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& value) { extents = value * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    /// Moves the minimum corner; the maximum corner stays.
    constexpr void SetMin(const Vector3& value) { SetMinMax(value, max()); }
    /// Moves the maximum corner; the minimum corner stays.
    constexpr void SetMax(const Vector3& value) { SetMinMax(min(), value); }
    constexpr void SetMinMax(const Vector3& minimum, const Vector3& maximum)
    {
        extents = (maximum - minimum) * 0.5f;
        center = minimum + extents;
    }

    constexpr bool Contains(const Vector3& point) const
    {
        const Vector3 lo = min();
        const Vector3 hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
               point.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& other) const
    {
        const Vector3 lo = min(), hi = max();
        const Vector3 otherLo = other.min(), otherHi = other.max();
        return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
               lo.z <= otherHi.z && hi.z >= otherLo.z;
    }
    /// Grows the box to include point.
    constexpr void Encapsulate(const Vector3& point)
    {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    /// Grows the box to include the whole of other.
    constexpr void Encapsulate(const Bounds& other)
    {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    /// Grows the size by amount on every axis (extents by half of it).
    constexpr void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    /// The point of the box nearest to point (point itself when inside).
    constexpr Vector3 ClosestPoint(const Vector3& point) const
    {
        return Vector3::Max(min(), Vector3::Min(max(), point));
    }

    /// "Center: (x, y, z), Extents: (x, y, z)".
    std::string ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b)
    {
        return a.center == b.center && a.extents == b.extents;
    }
};

}  // namespace Engine
