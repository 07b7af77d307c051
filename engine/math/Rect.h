#pragma once
// An axis-aligned 2D rectangle: position (x, y) of its minimum corner plus width and
// height. In UI space y grows upwards; in GUI/screen space it may grow downwards; the
// rectangle itself does not care.
//
// Setting a minimum edge keeps the opposite (maximum) edge where it was, so the size
// changes; setting a maximum edge keeps the minimum. Contains() includes the minimum
// edges and excludes the maximum ones. == is exact.
#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y)
    {
    }

    static const Rect zero;

    /// The rectangle with the given edges.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr void Set(float newX, float newY, float newWidth, float newHeight)
    {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    /// Moves the left edge; the right edge stays.
    constexpr void SetXMin(float value)
    {
        const float oldXMax = xMax();
        x = value;
        width = oldXMax - x;
    }
    /// Moves the bottom edge; the top edge stays.
    constexpr void SetYMin(float value)
    {
        const float oldYMax = yMax();
        y = value;
        height = oldYMax - y;
    }
    /// Moves the right edge; the left edge stays.
    constexpr void SetXMax(float value) { width = value - x; }
    /// Moves the top edge; the bottom edge stays.
    constexpr void SetYMax(float value) { height = value - y; }

    constexpr Vector2 position() const { return {x, y}; }
    /// Moves the rectangle; the size stays.
    constexpr void SetPosition(const Vector2& value)
    {
        x = value.x;
        y = value.y;
    }
    constexpr Vector2 size() const { return {width, height}; }
    /// Resizes about the minimum corner.
    constexpr void SetSize(const Vector2& value)
    {
        width = value.x;
        height = value.y;
    }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    /// Moves the rectangle so that its centre is value; the size stays.
    constexpr void SetCenter(const Vector2& value)
    {
        x = value.x - width / 2.0f;
        y = value.y - height / 2.0f;
    }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr void SetMin(const Vector2& value)
    {
        SetXMin(value.x);
        SetYMin(value.y);
    }
    constexpr void SetMax(const Vector2& value)
    {
        SetXMax(value.x);
        SetYMax(value.y);
    }

    /// True when xMin <= point.x < xMax and yMin <= point.y < yMax.
    constexpr bool Contains(const Vector2& point) const
    {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    /// Contains() on (point.x, point.y).
    constexpr bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }
    /// With allowInverse, a rectangle with negative width or height is first flipped to
    /// cover the same area.
    constexpr bool Contains(const Vector3& point, bool allowInverse) const
    {
        return allowInverse ? Normalized(*this).Contains(point) : Contains(point);
    }

    /// True when the two rectangles share some area (touching edges do not count).
    constexpr bool Overlaps(const Rect& other) const
    {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const
    {
        return allowInverse ? Normalized(*this).Overlaps(Normalized(other)) : Overlaps(other);
    }

    /// The point at normalised coordinates (0..1 on each axis, clamped) inside rectangle.
    static constexpr Vector2 NormalizedToPoint(const Rect& rectangle, const Vector2& normalizedRectCoordinates)
    {
        return {Mathf::Lerp(rectangle.x, rectangle.xMax(), normalizedRectCoordinates.x),
                Mathf::Lerp(rectangle.y, rectangle.yMax(), normalizedRectCoordinates.y)};
    }
    /// The normalised coordinates (clamped to 0..1) of point inside rectangle.
    static constexpr Vector2 PointToNormalized(const Rect& rectangle, const Vector2& point)
    {
        return {Mathf::InverseLerp(rectangle.x, rectangle.xMax(), point.x),
                Mathf::InverseLerp(rectangle.y, rectangle.yMax(), point.y)};
    }

    /// "(x:x, y:y, width:w, height:h)" with two decimals.
    std::string ToString() const;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

private:
    static constexpr Rect Normalized(Rect r)
    {
        if (r.width < 0.0f) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0.0f) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace Engine
