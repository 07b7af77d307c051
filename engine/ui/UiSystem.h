#pragma once
// The UI layer's per-runtime service (Runtime::Subsystem<UiSystem>(), made by the first
// canvas that is enabled): in the Update frame phase it fits the root canvases to the
// screen and processes pointer events; it registers the UI draw source (order 0) with the
// RenderSystem and the UI pointer queries with the runtime.
//
// Enabled canvases register themselves here, so that fitting the root canvases each frame
// costs per canvas, not per scene object. The system also keeps the canvas walk (see
// CanvasWalk.h) that drawing and the ray cast share while the scene's structure stays.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

class Runtime;
class Canvas;

class UiSystem {
public:
    static constexpr int kDrawOrder = 0;

    explicit UiSystem(Runtime& runtime);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// Makes the current runtime's UI system if there is a runtime and none yet.
    static void Ensure();

    EventSystem& events() noexcept { return events_; }

    /// Canvas::OnEnable / OnDisable call these.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(const Canvas* canvas);
    /// The enabled canvases, in the order they were enabled (entries may read null).
    const std::vector<Ref<Canvas>>& canvases() const noexcept { return canvases_; }
    /// Lays every enabled root canvas over the current screen (see Canvas::FitToScreen).
    void FitRootCanvases();
    /// The kept canvas walk, walked again when the runtime's structure revision has moved
    /// on since; its canvas groups re-read.
    std::shared_ptr<const CanvasWalk> CurrentWalk();

private:
    Runtime& runtime_;
    EventSystem events_;
    std::shared_ptr<UiPointerQueries> queries_;
    std::vector<Ref<Canvas>> canvases_;  // enabled, in the order they were enabled
    std::shared_ptr<CanvasWalk> walk_;
    std::uint64_t walkRevision_ = 0;
    int updateHook_ = 0;
    int drawSource_ = 0;
};

}  // namespace Engine
