#pragma once
// The UI layer's per-runtime service (Runtime::Subsystem<UiSystem>(), made by the first
// canvas that is enabled): in the Update frame phase it fits the root canvases to the
// screen and processes pointer events; it registers the UI draw source (order 0) with the
// RenderSystem and the UI pointer queries with the runtime.
#include <memory>

#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

class Runtime;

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

private:
    Runtime& runtime_;
    EventSystem events_;
    std::shared_ptr<UiPointerQueries> queries_;
    int updateHook_ = 0;
    int drawSource_ = 0;
};

}  // namespace Engine
