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

std::vector<SceneObject*> AllRoots() {
    std::vector<SceneObject*> roots;
    Runtime* rt = Runtime::TryCurrent();
    if (rt == nullptr) return roots;
    SceneManager& scenes = rt->scenes();
    std::vector<Scene*> all = scenes.loadedScenes();
    all.push_back(&scenes.persistentScene());
    for (Scene* scene : all)
        for (SceneObject* root : scene->GetRootGameObjects()) roots.push_back(root);
    return roots;
}

template <class T>
T* EnabledComponent(const SceneObject& o) {
    for (T* c : o.GetComponents<T>())
        if (c->enabled()) return c;
    return nullptr;
}

struct Walker {
    std::vector<CanvasBatch> batches;

    void Visit(const SceneObject& o, int batch, GroupState group, bool raycastable) {
        if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
        if (!o.GetComponents<Canvas>().empty()) {
            Canvas* canvas = EnabledComponent<Canvas>(o);
            if (canvas == nullptr) return;  // a disabled canvas hides its subtree
            if (batch < 0 || canvas->overrideSorting()) {
                batches.push_back(CanvasBatch{canvas, canvas->sortingOrder(), {}});
                batch = static_cast<int>(batches.size()) - 1;
            }
            if (EnabledComponent<GraphicRaycaster>(o) != nullptr) raycastable = true;
        }
        // Canvas groups of this object.
        bool reset = false;
        GroupState own;
        for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            own.alpha *= g->alpha;
            own.interactable = own.interactable && g->interactable;
            own.blocksRaycasts = own.blocksRaycasts && g->blocksRaycasts;
            reset = reset || g->ignoreParentGroups;
        }
        if (reset) {
            group = own;
        } else {
            group.alpha *= own.alpha;
            group.interactable = group.interactable && own.interactable;
            group.blocksRaycasts = group.blocksRaycasts && own.blocksRaycasts;
        }
        if (batch >= 0)
            for (Graphic* g : o.GetComponents<Graphic>())
                if (g->enabled()) batches[batch].graphics.push_back(CanvasGraphic{g, group, raycastable});
        const Transform* t = o.transform();
        for (int i = 0; i < t->childCount(); ++i) Visit(*t->GetChild(i)->sceneObject(), batch, group, raycastable);
    }
};

}  // namespace

std::vector<CanvasBatch> CollectCanvasBatches() {
    Walker walker;
    for (SceneObject* root : AllRoots()) walker.Visit(*root, -1, GroupState{}, false);
    std::stable_sort(walker.batches.begin(), walker.batches.end(),
                     [](const CanvasBatch& a, const CanvasBatch& b) { return a.sortingOrder < b.sortingOrder; });
    return std::move(walker.batches);
}

void FitRootCanvases() {
    if (Runtime* rt = Runtime::TryCurrent())
        if (UiSystem* ui = rt->FindSubsystem<UiSystem>()) ui->FitRootCanvases();
}

}  // namespace Engine
