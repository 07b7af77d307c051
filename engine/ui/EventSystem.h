#pragma once
// Turns the frame's pointer input (mouse and touches, from the runtime's InputState) into
// UI events: enter and exit, press, release, click (press and release on the same
// object), potential drag, drag start after `pixelDragThreshold` pixels of movement,
// drag (with the delta since the last frame), drop and drag end.
//
// Each event goes to the nearest object, from the object under the pointer up through its
// ancestors, with an active and enabled handler of the event's kind. The mouse (pointer
// id -1, left button) is processed only in frames without touches, as a touch screen's
// simulated mouse would otherwise count twice. A touch enters on press and exits on
// release; the mouse enters and exits as it moves.
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/EventData.h"

namespace Engine {

class Runtime;
class SceneObject;

class EventSystem {
public:
    explicit EventSystem(Runtime& runtime) : runtime_(runtime) {}

    /// Movement in pixels from the press position before a drag begins.
    int pixelDragThreshold = 10;

    /// Processes this frame's input (the UI system calls it in the Update phase).
    void Process();

    /// The event data of a pointer seen so far (-1: the mouse), or null.
    const PointerEventData* pointer(int pointerId) const;

    /// Whether the pointer's current position (touch `pointerId`, or -1 the mouse) lies
    /// over a UI ray-cast target.
    bool IsPointerOverUI(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Ref<SceneObject>> hovered;  // deepest first
        bool down = false;
        bool seen = false;  // has a previous position
    };

    void ProcessPointer(PointerState& s, const Vector2& position, bool pressed, bool released, bool touch);
    void HandleEnterExit(PointerState& s, SceneObject* target);
    void ReleaseAll(PointerState& s, bool touch);

    Runtime& runtime_;
    std::map<int, PointerState> pointers_;
};

}  // namespace Engine
