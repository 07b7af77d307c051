/*
 * Looks up an item's rect transform afresh on each call.
 */
#include "engine/anim/LoopViewItem.h"

#include "engine/core/SceneObject.h"

namespace Engine {

RectTransform* LoopViewItemBase::CachedRectTransform() const { return sceneObject()->rectTransform(); }

}  // namespace Engine
