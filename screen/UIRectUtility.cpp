/*
 * Answers geometry questions by passing x and y of world positions to RectTransformUtility and
 * dropping z. ToLocalPoint only fetches a position and leaves the work to ToLocalPointByPos;
 * missing arguments become an ArgumentError before use.
 */
#include "screen/UIRectUtility.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransformUtility.h"

using Engine::RectTransform;
using Engine::RectTransformUtility;
using Engine::Vector2;
using Engine::Vector3;

namespace {

const RectTransform& Required(const RectTransform* rect, const char* parameter) {
    if (rect == nullptr) throw Engine::ArgumentError(std::string("UIRectUtility: '") + parameter + "' is missing");
    return *rect;
}

}  // namespace

Vector3 UIRectUtility::ToLocalPoint(RectTransform* one, Engine::Transform* two) const {
    if (two == nullptr) throw Engine::ArgumentError("UIRectUtility: 'two' is missing");
    return ToLocalPointByPos(one, two->position());
}

Vector3 UIRectUtility::ToLocalPointByPos(RectTransform* one, const Vector3& position) const {
    Vector2 local;
    // The call's own result is not looked at, so callers cannot tell a degenerate rectangle from a
    // point that really maps to (0, 0).
    RectTransformUtility::ScreenPointToLocalPointInRectangle(Required(one, "one"), Vector2(position.x, position.y),
                                                             local);
    return Vector3(local.x, local.y, 0.0f);
}

bool UIRectUtility::JudgeOverlap(RectTransform* rt1, RectTransform* rt2) const {
    const RectTransform& inner = Required(rt1, "rt1");
    // With rt1 spanning 0 to 100 on both axes and rt2 50 to 150, the corner (50, 50) ends the loop
    // with true.
    for (const Vector3& corner : Required(rt2, "rt2").GetWorldCorners())
        if (RectTransformUtility::RectangleContainsScreenPoint(inner, Vector2(corner.x, corner.y))) return true;
    return false;
}
