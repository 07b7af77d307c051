/*
 * Stateless accessors over the current runtime's input state, looked up again on each call.
 */
#include "engine/platform/Input.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"

namespace Engine {

InputState& Input::State() { return Runtime::Current().input(); }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

// Returns a copy, so the result stays valid when the touch list is refilled.
Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw ArgumentError("touch index " + std::to_string(index) + " out of range (" +
                            std::to_string(touches.size()) + " touches)");
    return touches[static_cast<std::size_t>(index)];
}

Vector2 Input::mousePosition() { return State().mousePosition; }

bool Input::GetMouseButton(int button) {
    // Buttons outside 0 to 2 read as not pressed, which also keeps the index inside the
    // three-element array.
    if (button < 0 || button > 2) return false;
    return State().mouseButtons[button];
}

}  // namespace Engine
