#include "engine/ui/CanvasWalk.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {

/// What one object's components say to the walk (one pass, nothing allocated).
struct ObjectParts {
    bool hasCanvas = false;
    Canvas* canvas = nullptr;  // the first enabled one
    bool raycaster = false;    // an enabled GraphicRaycaster
    bool resetsGroups = false;
    GroupState groups;         // this object's enabled canvas groups combined
};

ObjectParts PartsOf(const SceneObject& o) {
    ObjectParts parts;
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.componentAt(i);
        if (c->IsDestroyRequested()) continue;
        if (Canvas* canvas = detail::ComponentAs<Canvas>(c)) {
            parts.hasCanvas = true;
            if (parts.canvas == nullptr && canvas->enabled()) parts.canvas = canvas;
        } else if (const GraphicRaycaster* r = detail::ComponentAs<GraphicRaycaster>(c)) {
            parts.raycaster = parts.raycaster || r->enabled();
        } else if (const CanvasGroup* g = detail::ComponentAs<CanvasGroup>(c); g != nullptr && g->enabled()) {
            parts.groups.alpha *= g->alpha;
            parts.groups.interactable = parts.groups.interactable && g->interactable;
            parts.groups.blocksRaycasts = parts.groups.blocksRaycasts && g->blocksRaycasts;
            parts.resetsGroups = parts.resetsGroups || g->ignoreParentGroups;
        }
    }
    return parts;
}

/// `group` below an object with `parts`.
GroupState Combine(GroupState group, const ObjectParts& parts) {
    if (parts.resetsGroups) return parts.groups;
    group.alpha *= parts.groups.alpha;
    group.interactable = group.interactable && parts.groups.interactable;
    group.blocksRaycasts = group.blocksRaycasts && parts.groups.blocksRaycasts;
    return group;
}

struct Walker {
    std::vector<CanvasBatch> batches;

    void Visit(const SceneObject& o, int batch, GroupState group, bool raycastable) {
        if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
        const ObjectParts parts = PartsOf(o);
        if (parts.hasCanvas) {
            Canvas* canvas = parts.canvas;
            if (canvas == nullptr) return;  // a disabled canvas hides its subtree
            if (batch < 0 || canvas->overrideSorting()) {
                batches.push_back(CanvasBatch{canvas, canvas->sortingOrder(), {}});
                batch = static_cast<int>(batches.size()) - 1;
            }
            if (parts.raycaster) raycastable = true;
        }
        group = Combine(group, parts);
        if (batch >= 0)
            for (std::size_t i = 0; i < o.componentCount(); ++i) {
                Component* c = o.componentAt(i);
                if (Graphic* g = detail::ComponentAs<Graphic>(c); g && !c->IsDestroyRequested() && g->enabled())
                    batches[static_cast<std::size_t>(batch)].graphics.push_back(CanvasGraphic{g, group, raycastable});
            }
        const Transform* t = o.transform();
        for (int i = 0; i < t->childCount(); ++i) Visit(*t->GetChild(i)->sceneObject(), batch, group, raycastable);
    }
};

/// A root canvas where the walk starts, with its place in the hierarchy (scene, then the
/// sibling index at every level) and the canvas groups above it.
struct Start {
    std::vector<int> place;
    const SceneObject* object = nullptr;
    GroupState group;
};

/// Where the walk of every loaded scene's tree would meet the root canvas `canvas`, or
/// false when that walk would not reach it (a disabled canvas above hides it).
bool PlaceOf(const Canvas& canvas, const std::vector<Scene*>& scenes, Start& start) {
    const SceneObject* object = canvas.sceneObject();
    std::vector<const SceneObject*> above;
    for (const SceneObject* o = object->ParentObject(); o != nullptr; o = o->ParentObject()) above.push_back(o);
    const SceneObject* top = above.empty() ? object : above.back();
    const auto scene = std::find(scenes.begin(), scenes.end(), top->scene());
    if (scene == scenes.end()) return false;
    start.place.clear();
    start.place.push_back(static_cast<int>(scene - scenes.begin()));
    start.group = GroupState{};
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const ObjectParts parts = PartsOf(**it);
        if (parts.hasCanvas) return false;  // only disabled ones, or the canvas would not be a root
        start.group = Combine(start.group, parts);
        start.place.push_back((*it)->transform()->GetSiblingIndex());
    }
    start.place.push_back(object->transform()->GetSiblingIndex());
    start.object = object;
    return true;
}

}  // namespace

std::vector<CanvasBatch> CollectCanvasBatches() {
    Runtime* rt = Runtime::TryCurrent();
    UiSystem* ui = rt != nullptr ? rt->FindSubsystem<UiSystem>() : nullptr;
    if (ui == nullptr) return {};
    // Only the subtrees of the root canvases hold anything to draw: start there, in the
    // order a walk of the scenes' trees would meet them.
    std::vector<Scene*> scenes = rt->scenes().loadedScenes();
    scenes.push_back(&rt->scenes().persistentScene());
    std::vector<Start> starts;
    for (const Ref<Canvas>& ref : ui->canvases()) {
        const Canvas* canvas = ref.Get();
        if (canvas == nullptr || canvas->IsDestroyRequested() || !canvas->enabled() ||
            !canvas->sceneObject()->activeInHierarchy() || !canvas->isRootCanvas())
            continue;
        Start start;
        if (PlaceOf(*canvas, scenes, start)) starts.push_back(std::move(start));
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.place < b.place; });
    Walker walker;
    for (const Start& start : starts) walker.Visit(*start.object, -1, start.group, false);
    std::stable_sort(walker.batches.begin(), walker.batches.end(),
                     [](const CanvasBatch& a, const CanvasBatch& b) { return a.sortingOrder < b.sortingOrder; });
    return std::move(walker.batches);
}

void FitRootCanvases() {
    if (Runtime* rt = Runtime::TryCurrent())
        if (UiSystem* ui = rt->FindSubsystem<UiSystem>()) ui->FitRootCanvases();
}

}  // namespace Engine
