#pragma once
// Conversions between screen points and UI rectangles. The UI renders in screen space,
// so no camera is involved: a world position's x and y are screen pixels.
#include "engine/math/Vector2.h"

namespace Engine {

class RectTransform;

class RectTransformUtility {
public:
    /// The point of `rect`'s plane under `screenPoint`, in the rect's local space (origin at
    /// its pivot). False (and `local` untouched) when the rect is degenerate.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   Vector2& local);
    /// Whether `screenPoint` lies inside `rect` (rotation and scale included).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint);
};

}  // namespace Engine
