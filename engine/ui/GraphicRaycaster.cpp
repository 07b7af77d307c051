/*
 * Walks the canvas batches and their graphics backwards, so that hits come out topmost first
 * without a sort. The single-result query runs the same full walk and takes its first hit, so the
 * two agree on order.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGeometry.h"

namespace Engine {

std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits;
    // Holding the shared pointer keeps the walk alive while `batches` refers into it.
    const std::shared_ptr<const CanvasWalk> walk = CurrentCanvasWalk();
    const std::vector<CanvasBatch>& batches = walk->batches;
    int depth = 0;
    for (const CanvasBatch& b : batches) depth += static_cast<int>(b.graphics.size());
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch) {
        for (auto it = batch->graphics.rbegin(); it != batch->graphics.rend(); ++it) {
            // Counts down before any graphic is skipped, so depth is a place among all graphics,
            // not among hits: batches of 3 and 2 give 4 for the topmost, 0 for the last.
            --depth;
            const Graphic* g = it->graphic.Get();
            if (g == nullptr || !it->raycastable || !g->raycastTarget() || !it->group.blocksRaycasts) continue;
            const RectTransform* rt = g->rectTransform();
            if (rt == nullptr) continue;
            const RectHit hit = HitRect(*rt, screenPoint);
            if (!hit.inside) continue;
            RaycastResult r;
            r.sceneObject = g->sceneObject();
            r.worldPosition = hit.worldPosition;
            r.screenPosition = screenPoint;
            r.sortingOrder = batch->sortingOrder;
            r.depth = depth;
            hits.push_back(r);
        }
    }
    return hits;
}

RaycastResult RaycastTopmost(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits = RaycastAll(screenPoint);
    if (hits.empty()) {
        // A miss still carries the queried point.
        RaycastResult none;
        none.screenPosition = screenPoint;
        return none;
    }
    return hits.front();
}

}  // namespace Engine
