#pragma once
// The UI layer's view of the scene: every canvas that sorts on its own with the graphics
// it draws, in drawing order. Drawing and the UI ray cast both use it, so what is hit is
// exactly what is drawn on top.
#include <vector>

#include "engine/ui/CanvasGroup.h"

namespace Engine {

class Canvas;
class Graphic;

struct CanvasGraphic {
    Graphic* graphic = nullptr;
    /// The canvas groups above the graphic combined.
    GroupState group;
    /// Whether a GraphicRaycaster on an enabled canvas at or above the graphic takes it.
    bool raycastable = false;
};

struct CanvasBatch {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    /// Active, enabled graphics in hierarchy order.
    std::vector<CanvasGraphic> graphics;
};

/// Canvases of the loaded scenes (then the persistent scene), stably sorted by sorting
/// order. Inactive objects, disabled components and the subtrees of disabled canvases are
/// left out. Only the subtrees of the enabled root canvases (UiSystem's list) are walked.
std::vector<CanvasBatch> CollectCanvasBatches();

/// Lays every active root canvas over the current screen (see Canvas::FitToScreen).
void FitRootCanvases();

}  // namespace Engine
