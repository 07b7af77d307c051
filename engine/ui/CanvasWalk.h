#pragma once
// The UI layer's view of the scene: every canvas that sorts on its own with the graphics
// it draws, in drawing order. Drawing and the UI ray cast both use it, so what is hit is
// exactly what is drawn on top.
//
// The walk depends only on the scene tree's shape (objects, their order and activity,
// components and their enabled flags, canvases' sorting), so the UI system keeps it until
// the runtime's structure revision moves on (see engine/core/StructureRevision.h), and
// drawing and every ray cast of those frames share it. What a graphic draws (colour,
// sprite, text, fill, geometry) is read from the graphic on every use, and so are the
// canvas groups' values, so none of those needs a change signal. The walk holds weak
// handles: a graphic freed by any path reads null and is skipped, never dereferenced.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

class Canvas;
class Graphic;

struct CanvasGraphic {
    Ref<Graphic> graphic;
    /// The canvas groups above the graphic combined (re-read on every use of the walk).
    GroupState group;
    /// Whether a GraphicRaycaster on an enabled canvas at or above the graphic takes it.
    bool raycastable = false;
    /// The nearest object at or above the graphic with canvas groups (an index into
    /// CanvasWalk::groups), or -1.
    int groupNode = -1;
};

struct CanvasBatch {
    Ref<Canvas> canvas;
    int sortingOrder = 0;
    /// Active, enabled graphics in hierarchy order.
    std::vector<CanvasGraphic> graphics;
};

struct CanvasWalk {
    /// An object with canvas groups on the way down to some graphic.
    struct GroupNode {
        int parent = -1;  // the next such object above, or -1
        std::vector<Ref<CanvasGroup>> groups;
        GroupState state;  // combined with everything above
    };

    /// Canvases of the loaded scenes (then the persistent scene), stably sorted by sorting
    /// order.
    std::vector<CanvasBatch> batches;
    /// Parents come before their children.
    std::vector<GroupNode> groups;

    /// Re-reads the canvas groups' values into every node and graphic.
    void RefreshGroups();
};

/// Walks the scene now. Inactive objects, disabled components and the subtrees of disabled
/// canvases are left out. Only the subtrees of the enabled root canvases (UiSystem's list)
/// are walked.
CanvasWalk WalkCanvases();

/// The current runtime's walk as the UI system keeps it (walked again only after the
/// structure changed), its groups refreshed; an empty walk without a UI system.
std::shared_ptr<const CanvasWalk> CurrentCanvasWalk();

/// Lays every active root canvas over the current screen (see Canvas::FitToScreen).
void FitRootCanvases();

}  // namespace Engine
