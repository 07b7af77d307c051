/*
 * Connects the UI to a runtime: the constructor installs the Update hook, the draw source and the
 * pointer queries, and the destructor takes them out again. Fitting goes through the list of
 * enabled canvases, and a change to that list marks the runtime's structure as changed.
 * CurrentWalk compares the structure revision with the one it stored to choose between a new walk
 * and a refresh of the groups.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiDraw.h"

namespace Engine {

namespace {
class Queries final : public UiPointerQueries {
public:
    explicit Queries(const EventSystem& events) : events_(events) {}
    bool IsPointerOverUI(int pointerId) const override { return events_.IsPointerOverUI(pointerId); }
    SceneObject* RaycastTopmost(const Vector2& screenPosition) const override {
        // The qualifier picks the free function; the bare name would find this member instead.
        return Engine::RaycastTopmost(screenPosition).sceneObject.Get();
    }

private:
    const EventSystem& events_;
};
}  // namespace

UiSystem::UiSystem(Runtime& runtime) : runtime_(runtime), events_(runtime) {
    updateHook_ = runtime_.AddFrameHook(FramePhase::Update, [this] {
        // Fitting comes first so that pointer events are processed against rects that match the
        // current screen.
        FitRootCanvases();
        events_.Process();
    });
    drawSource_ = runtime_.Subsystem<RenderSystem>().AddDrawSource(kDrawOrder, [](DrawList& list) { EmitUiQuads(list); });
    queries_ = std::make_shared<Queries>(events_);
    runtime_.SetUiPointerQueries(queries_);
}

UiSystem::~UiSystem() {
    runtime_.RemoveFrameHook(updateHook_);
    if (RenderSystem* render = runtime_.FindSubsystem<RenderSystem>()) render->RemoveDrawSource(drawSource_);
    // Clears the queries only if they are still this system's own; a replacement set since then
    // stays.
    if (runtime_.uiPointerQueries() == queries_.get()) runtime_.SetUiPointerQueries(nullptr);
}

void UiSystem::AddCanvas(Canvas* canvas) {
    // Removing first keeps a canvas from being listed twice and moves one that is added again to
    // the end. It also notes the structure change that covers the addition.
    RemoveCanvas(canvas);
    canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(const Canvas* canvas) {
    // Entries whose canvas is gone are dropped in the same pass.
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return c.Get() == nullptr || c.Get() == canvas; });
    runtime_.NoteStructureChanged();  // the walk starts from this list
}

std::shared_ptr<const CanvasWalk> UiSystem::CurrentWalk() {
    if (walk_ == nullptr || walkRevision_ != runtime_.structureRevision()) {
        // A new walk, not an edit in place: a caller may still hold the old one.
        walk_ = std::make_shared<CanvasWalk>(WalkCanvases());
        walkRevision_ = runtime_.structureRevision();
    } else {
        walk_->RefreshGroups();
    }
    return walk_;
}

void UiSystem::FitRootCanvases() {
    // Fitting a canvas changes only its own RectTransform, so the order does not matter.
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i].Get();
        if (c != nullptr && !c->IsDestroyRequested() && c->isRootCanvas()) c->FitToCurrentScreen();
    }
}

void UiSystem::Ensure() {
    // Called for its side effect of making the system; without a current runtime nothing happens.
    if (Runtime* rt = Runtime::TryCurrent()) rt->Subsystem<UiSystem>();
}

}  // namespace Engine
