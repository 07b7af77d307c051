/*
 * Combines the enabled canvas groups from an object up to its root.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace Engine {

GroupState CombinedGroupState(const SceneObject& object) {
    GroupState state;
    for (const SceneObject* o = &object; o; o = o->ParentObject()) {
        bool stop = false;
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            state.alpha *= g->alpha;
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so every group on this object counts: 0.5 here and 0.5 on
        // the parent stay 0.5, not 0.25.
        if (stop) break;
    }
    return state;
}

}  // namespace Engine
