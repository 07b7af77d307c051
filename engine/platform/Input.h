#pragma once
// Pointer input as the frame loop sees it: touches and the mouse, filled by the window
// back end (or by tests) in the input phase, read by UI and game code.
#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {

class SceneObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // screen pixels, origin bottom-left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// A press or release of a pointer, queued in the order it happened so that several in
/// one frame (a fast click) all reach the UI.
struct PointerEvent {
    enum class Kind { Down, Up };
    int pointerId = -1;  // -1: the mouse's first button; else a touch's finger id
    Kind kind = Kind::Down;
    Vector2 position;  // screen pixels, origin bottom-left
};

/// The input state of the current frame (owned by the runtime).
struct InputState {
    std::vector<Touch> touches;
    Vector2 mousePosition;
    bool mouseButtons[3] = {false, false, false};
    bool mousePresent = true;
    /// This frame's presses and releases in order (the state above is where they ended);
    /// the UI event system delivers each one, and the runtime clears them after the frame.
    std::vector<PointerEvent> pointerEvents;
};

/// What the UI layer answers about pointers; the UI event system registers one with the
/// runtime. Without one, nothing is over UI.
class UiPointerQueries {
public:
    virtual ~UiPointerQueries() = default;
    /// Whether the pointer (touch finger id, or -1 for the mouse) is over a UI element.
    virtual bool IsPointerOverUI(int pointerId) const = 0;
    /// The topmost UI ray-cast target at a screen point, or null.
    virtual SceneObject* RaycastTopmost(const Vector2& screenPosition) const = 0;
};

class Input {
public:
    static int touchCount();
    /// The touch at `index`; ArgumentError when out of range.
    static Touch GetTouch(int index);
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static InputState& State();
};

}  // namespace Engine
