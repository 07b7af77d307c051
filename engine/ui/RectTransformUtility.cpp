/*
 * Answers both queries from one HitRect call, using its fractions across the rectangle or its
 * inside flag.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                              Vector2& local) {
    const RectHit hit = HitRect(rect, screenPoint);
    // Tests valid, not inside, so points beyond the edges convert too: x -50, width 100 and uv.x
    // 1.25 give 75.
    if (!hit.valid) return false;
    const Rect r = rect.rect();
    local = Vector2(r.x + hit.uv.x * r.width, r.y + hit.uv.y * r.height);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint) {
    return HitRect(rect, screenPoint).inside;
}

}  // namespace Engine
