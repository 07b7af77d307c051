/*
 * Checks the frame's pointer events on each Update and emits a ripple when one is a primary press.
 */
#include "effects/ClickEmit.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"

namespace Orvane {

namespace {
bool PrimaryPointerWentDown() {
    const auto& events = Engine::Input::State().pointerEvents;
    // any_of yields one answer per frame, so two matching presses in a frame start one ripple.
    return std::any_of(events.begin(), events.end(), [](const Engine::PointerEvent& e) {
        return e.kind == Engine::PointerEvent::Kind::Down && (e.pointerId == -1 || e.pointerId == 0);
    });
}
}  // namespace

void ClickEmit::Update() {
    if (!PrimaryPointerWentDown()) return;
    Engine::Log::Info("press mouse .");
    if (RippleEffect* target = ripple.Get()) target->Emit(x, y);
}

}  // namespace Orvane
