#pragma once
// Geometry on UI rectangles for the scripts: screen points to a rectangle's local space
// and an overlap test. The UI draws in screen space, so no camera takes part: a world
// position's x and y are read as screen pixels.
#include "engine/math/Vector3.h"
#include "foundation/MonoSingleton.h"

namespace Engine {
class RectTransform;
class Transform;
}  // namespace Engine

class UIRectUtility : public MonoSingleton<UIRectUtility> {
public:
    /// The world position of `two`, read as a screen point, in `one`'s local space: (x, y, 0).
    /// A degenerate `one` gives (0, 0, 0). ArgumentError for a missing rectangle.
    Engine::Vector3 ToLocalPoint(Engine::RectTransform* one, Engine::Transform* two) const;
    /// The same for the screen point (position.x, position.y).
    Engine::Vector3 ToLocalPointByPos(Engine::RectTransform* one, const Engine::Vector3& position) const;
    /// Whether a world corner of `rt2`, read as a screen point, lies inside `rt1`. One-sided:
    /// an `rt1` wholly inside a larger `rt2` has none of `rt2`'s corners and gives false.
    bool JudgeOverlap(Engine::RectTransform* rt1, Engine::RectTransform* rt2) const;
};
