#pragma once
// Makes the graphics of its canvas (and of the canvases nested in it) targets of the UI
// ray cast. The ray cast finds the graphics under a screen point, topmost first: by the
// canvases' drawing order (sorting order, then hierarchy), then by hierarchy order inside
// a canvas. Graphics with raycastTarget off, under a canvas group that does not block
// ray casts, inactive or disabled are passed over. Rotation and scale count: the test
// uses the rectangle's world corners.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventData.h"

namespace Engine {

class GraphicRaycaster : public Behaviour {
public:
    GraphicRaycaster() = default;
};

/// Every ray-cast target under `screenPoint`, topmost first.
std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);
/// The topmost ray-cast target under `screenPoint` (invalid when none).
RaycastResult RaycastTopmost(const Vector2& screenPoint);

}  // namespace Engine
