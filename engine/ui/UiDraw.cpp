/*
 * Walks the canvas batches with one reused context, whose scale is set per canvas and whose group
 * alpha is set per graphic.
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
    for (const CanvasBatch& batch : CollectCanvasBatches()) {
        UiDrawContext context;
        context.scaleFactor = batch.canvas->scaleFactor();
        for (const CanvasGraphic& g : batch.graphics) {
            context.groupAlpha = g.group.alpha;
            // Caught per graphic, so one that throws is logged and the remaining graphics are
            // still drawn.
            try {
                g.graphic->Emit(list, context);
            } catch (const std::exception& e) {
                Log::Error(g.graphic->sceneObject()->name() + ": drawing failed: " + e.what());
            }
        }
    }
}

}  // namespace Engine
