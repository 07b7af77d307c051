/*
 * Finds a graphic's rectangle and canvas through its scene object, and hit-tests points against
 * that rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {

Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const {
    return sceneObject()->rectTransform();
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

bool Graphic::ContainsScreenPoint(const Vector2& screenPoint) const {
    const RectTransform* rt = rectTransform();
    // The null test must come first, since HitRect takes a reference.
    return rt != nullptr && HitRect(*rt, screenPoint).inside;
}

}  // namespace Engine
