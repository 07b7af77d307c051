/*
 * Goes through the canvas walk batch by batch and lets each graphic append its quads to the draw
 * list. Root canvases are fitted first, because graphics take their corners from the
 * RectTransforms. One context serves a whole canvas, with its alpha set anew for each graphic.
 */
#include "engine/ui/UiDraw.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"

namespace Engine {

void EmitUiQuads(DrawList& list) {
    FitRootCanvases();
    const std::shared_ptr<const CanvasWalk> walk = CurrentCanvasWalk();
    for (const CanvasBatch& batch : walk->batches) {
        const Canvas* canvas = batch.canvas.Get();
        if (canvas == nullptr) continue;
        UiDrawContext context;
        context.scaleFactor = canvas->scaleFactor();
        for (const CanvasGraphic& g : batch.graphics) {
            Graphic* graphic = g.graphic.Get();
            if (graphic == nullptr) continue;
            context.groupAlpha = g.group.alpha;
            try {
                graphic->Emit(list, context);
            } catch (const std::exception& e) {
                // One failing graphic does not stop the rest; quads it added before throwing stay
                // in the list.
                Log::Error(graphic->sceneObject()->name() + ": drawing failed: " + e.what());
            }
        }
    }
}

}  // namespace Engine
