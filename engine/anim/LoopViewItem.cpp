#include "engine/anim/LoopViewItem.h"

#include "engine/anim/LoopGridView.h"
#include "engine/anim/LoopListView2.h"
#include "engine/core/SceneObject.h"

namespace Engine {

RectTransform* LoopViewItemBase::CachedRectTransform() const { return sceneObject()->rectTransform(); }

}  // namespace Engine
