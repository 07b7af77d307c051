#pragma once
// Whole-pixel padding or border widths on the four sides of a rectangle (UI layout,
// nine-slice borders). Top is the side at yMin, as in GUI space where y grows downwards.
#include <string>

#include "engine/math/Rect.h"

namespace Engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    constexpr RectOffset() = default;
    constexpr RectOffset(int left_, int right_, int top_, int bottom_)
        : left(left_), right(right_), top(top_), bottom(bottom_)
    {
    }

    /// left + right.
    constexpr int horizontal() const { return left + right; }
    /// top + bottom.
    constexpr int vertical() const { return top + bottom; }

    /// rect grown by the offsets on every side.
    constexpr Rect Add(const Rect& rect) const
    {
        return {rect.x - static_cast<float>(left), rect.y - static_cast<float>(top),
                rect.width + static_cast<float>(horizontal()), rect.height + static_cast<float>(vertical())};
    }
    /// rect shrunk by the offsets on every side.
    constexpr Rect Remove(const Rect& rect) const
    {
        return {rect.x + static_cast<float>(left), rect.y + static_cast<float>(top),
                rect.width - static_cast<float>(horizontal()), rect.height - static_cast<float>(vertical())};
    }

    /// "RectOffset (l:1 r:2 t:3 b:4)".
    std::string ToString() const
    {
        return "RectOffset (l:" + std::to_string(left) + " r:" + std::to_string(right) + " t:" + std::to_string(top) +
               " b:" + std::to_string(bottom) + ")";
    }

    friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;
};

}  // namespace Engine
