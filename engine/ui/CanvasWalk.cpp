/*
 * Turns the scene tree into a flat list of canvas batches in drawing order. WalkCanvases takes the
 * root canvases the UiSystem holds, PlaceOf gives each a sortable position in the hierarchy, and
 * Walker::Visit then descends from each in that order, collecting batches, graphics and group
 * nodes into one shared CanvasWalk. The batches are finally sorted by sorting order and
 * RefreshGroups fills in the group values. Graphics refer to group nodes by index, so `groups`
 * must not be reordered once built.
 */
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

/// What one object's components say to the walk (one pass).
struct ObjectParts {
    bool hasCanvas = false;
    Canvas* canvas = nullptr;  // the first enabled one
    bool raycaster = false;    // an enabled GraphicRaycaster
    std::vector<Ref<CanvasGroup>> groups;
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
        } else if (CanvasGroup* g = detail::ComponentAs<CanvasGroup>(c)) {
            // Disabled groups are kept as well, since RefreshGroups tests the enabled flag itself.
            parts.groups.emplace_back(g);
        }
    }
    return parts;
}

struct Walker {
    CanvasWalk walk;

    /// The group node below `node` for an object with `parts`.
    int GroupNodeFor(int node, ObjectParts& parts) {
        // An object without groups shares the node of the nearest ancestor that has some.
        if (parts.groups.empty()) return node;
        // The parent's node already exists at this point, so a parent's index is smaller than its
        // child's. RefreshGroups depends on that order.
        walk.groups.push_back(CanvasWalk::GroupNode{node, std::move(parts.groups), {}});
        return static_cast<int>(walk.groups.size()) - 1;
    }

    void Visit(const SceneObject& o, int batch, int groupNode, bool raycastable) {
        // Returning here leaves out the whole subtree, not just this object.
        if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
        ObjectParts parts = PartsOf(o);
        if (parts.hasCanvas) {
            Canvas* canvas = parts.canvas;
            if (canvas == nullptr) return;  // a disabled canvas hides its subtree
            // A negative batch means that no canvas has been met yet on this path. A nested canvas
            // without overrideSorting keeps adding its graphics to the batch it was handed.
            if (batch < 0 || canvas->overrideSorting()) {
                walk.batches.push_back(CanvasBatch{Ref<Canvas>(canvas), canvas->sortingOrder(), {}});
                // The batch is passed on as an index because deeper visits may grow the vector and
                // move its elements.
                batch = static_cast<int>(walk.batches.size()) - 1;
            }
            // A raycaster counts only on an object that also has an enabled canvas. The flag then
            // holds for the whole subtree, nested canvases included, while siblings keep their own
            // copy.
            if (parts.raycaster) raycastable = true;
        }
        groupNode = GroupNodeFor(groupNode, parts);
        if (batch >= 0)
            for (std::size_t i = 0; i < o.componentCount(); ++i) {
                Component* c = o.componentAt(i);
                if (Graphic* g = detail::ComponentAs<Graphic>(c); g && !c->IsDestroyRequested() && g->enabled())
                    walk.batches[static_cast<std::size_t>(batch)].graphics.push_back(
                        CanvasGraphic{Ref<Graphic>(g), {}, raycastable, groupNode});
            }
        const Transform* t = o.transform();
        // Children follow the object's own graphics, so a parent is drawn beneath its children.
        for (int i = 0; i < t->childCount(); ++i) Visit(*t->GetChild(i)->sceneObject(), batch, groupNode, raycastable);
    }
};

/// A root canvas where the walk starts, with its place in the hierarchy (scene, then the
/// sibling index at every level) and the group node of the canvas groups above it.
struct Start {
    // Compared element by element as numbers: {0, 2, 1} comes before {0, 10}, and both come before
    // {1, 0}.
    std::vector<int> place;
    const SceneObject* object = nullptr;
    int groupNode = -1;
};

/// Where the walk of every loaded scene's tree would meet the root canvas `canvas`, or
/// false when that walk would not reach it (a disabled canvas above hides it).
bool PlaceOf(const Canvas& canvas, const std::vector<Scene*>& scenes, Walker& walker, Start& start) {
    const SceneObject* object = canvas.sceneObject();
    std::vector<const SceneObject*> above;
    // `above` is filled nearest parent first, so its last element is the top object, and the
    // reversed loop below goes from the top down.
    for (const SceneObject* o = object->ParentObject(); o != nullptr; o = o->ParentObject()) above.push_back(o);
    const SceneObject* top = above.empty() ? object : above.back();
    const auto scene = std::find(scenes.begin(), scenes.end(), top->scene());
    if (scene == scenes.end()) return false;
    start.place.clear();
    start.place.push_back(static_cast<int>(scene - scenes.begin()));
    start.groupNode = -1;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        ObjectParts parts = PartsOf(**it);
        if (parts.hasCanvas) return false;  // only disabled ones, or the canvas would not be a root
        // Each start builds its own nodes for the ancestors. Two root canvases under one grouped
        // object therefore get separate nodes, which compute the same state.
        start.groupNode = walker.GroupNodeFor(start.groupNode, parts);
        start.place.push_back((*it)->transform()->GetSiblingIndex());
    }
    start.place.push_back(object->transform()->GetSiblingIndex());
    start.object = object;
    return true;
}

}  // namespace

void CanvasWalk::RefreshGroups() {
    if (groups.empty()) return;
    // One forward pass is enough because a parent's state is final before its children read it.
    // With alpha 0.5 above and 0.8 here the result is 0.4, or 0.8 when a group here ignores its
    // parents.
    for (GroupNode& node : groups) {
        GroupState own;
        bool resets = false;
        for (const Ref<CanvasGroup>& ref : node.groups) {
            const CanvasGroup* g = ref.Get();
            // A freed or disabled group contributes nothing; if no group is left, `own` keeps
            // alpha 1 and both flags true.
            if (g == nullptr || g->IsDestroyRequested() || !g->enabled()) continue;
            own.alpha *= g->alpha;
            own.interactable = own.interactable && g->interactable;
            own.blocksRaycasts = own.blocksRaycasts && g->blocksRaycasts;
            resets = resets || g->ignoreParentGroups;
        }
        if (resets || node.parent < 0) {
            node.state = own;
            continue;
        }
        const GroupState& above = groups[static_cast<std::size_t>(node.parent)].state;
        node.state.alpha = above.alpha * own.alpha;
        node.state.interactable = above.interactable && own.interactable;
        node.state.blocksRaycasts = above.blocksRaycasts && own.blocksRaycasts;
    }
    for (CanvasBatch& batch : batches)
        for (CanvasGraphic& g : batch.graphics)
            g.group = g.groupNode >= 0 ? groups[static_cast<std::size_t>(g.groupNode)].state : GroupState{};
}

CanvasWalk WalkCanvases() {
    Runtime* rt = Runtime::TryCurrent();
    UiSystem* ui = rt != nullptr ? rt->FindSubsystem<UiSystem>() : nullptr;
    if (ui == nullptr) return {};
    // Only the subtrees of the root canvases hold anything to draw: start there, in the
    // order a walk of the scenes' trees would meet them.
    std::vector<Scene*> scenes = rt->scenes().loadedScenes();
    // The persistent scene comes last, so at equal sorting orders its canvases are drawn over
    // those of the loaded scenes.
    scenes.push_back(&rt->scenes().persistentScene());
    Walker walker;
    std::vector<Start> starts;
    for (const Ref<Canvas>& ref : ui->canvases()) {
        const Canvas* canvas = ref.Get();
        // Nested canvases are skipped because Visit reaches them from their root; starting at them
        // too would list their graphics twice.
        if (canvas == nullptr || canvas->IsDestroyRequested() || !canvas->enabled() ||
            !canvas->sceneObject()->activeInHierarchy() || !canvas->isRootCanvas())
            continue;
        Start start;
        if (PlaceOf(*canvas, scenes, walker, start)) starts.push_back(std::move(start));
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.place < b.place; });
    for (const Start& start : starts) walker.Visit(*start.object, -1, start.groupNode, false);
    // The sort must be stable to keep hierarchy order among equals: orders 0, 5, 0 become first,
    // third, second. Only batches move, so the group indices stay valid.
    std::stable_sort(walker.walk.batches.begin(), walker.walk.batches.end(),
                     [](const CanvasBatch& a, const CanvasBatch& b) { return a.sortingOrder < b.sortingOrder; });
    walker.walk.RefreshGroups();
    return std::move(walker.walk);
}

std::shared_ptr<const CanvasWalk> CurrentCanvasWalk() {
    Runtime* rt = Runtime::TryCurrent();
    if (UiSystem* ui = rt != nullptr ? rt->FindSubsystem<UiSystem>() : nullptr) return ui->CurrentWalk();
    return std::make_shared<const CanvasWalk>();
}

void FitRootCanvases() {
    if (Runtime* rt = Runtime::TryCurrent())
        if (UiSystem* ui = rt->FindSubsystem<UiSystem>()) ui->FitRootCanvases();
}

}  // namespace Engine
