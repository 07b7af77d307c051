#pragma once
// What the event system passes to pointer handlers.
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class SceneObject;
class Graphic;

/// One hit of the UI ray cast.
struct RaycastResult {
    /// The object of the graphic hit (null: nothing was hit).
    Ref<SceneObject> sceneObject;
    /// The point hit on the graphic's rectangle, in world space.
    Vector3 worldPosition;
    Vector2 screenPosition;
    /// The sorting order of the canvas the graphic draws in.
    int sortingOrder = 0;
    /// Position in the draw order of all graphics (higher is on top).
    int depth = 0;
    bool isValid() const { return sceneObject.Get() != nullptr; }
};

/// Base of all event data; `used` marks an event consumed by a handler.
struct BaseEventData {
    bool used = false;
    void Use() noexcept { used = true; }
    virtual ~BaseEventData() = default;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData : BaseEventData {
    /// -1: the left mouse button; otherwise the finger id of a touch.
    int pointerId = -1;
    /// Screen pixels, origin bottom-left.
    Vector2 position;
    /// Movement since the previous frame's event.
    Vector2 delta;
    /// Where the press began.
    Vector2 pressPosition;
    /// The hit when the press began (its worldPosition is the press world position).
    RaycastResult pointerPressRaycast;
    /// The hit under the pointer now.
    RaycastResult pointerCurrentRaycast;
    /// The object that received the press (or would receive the click).
    Ref<SceneObject> pointerPress;
    /// The object hit when the press began, handler or not.
    Ref<SceneObject> rawPointerPress;
    /// The object that receives drag events.
    Ref<SceneObject> pointerDrag;
    /// The object the pointer is over (the deepest one entered).
    Ref<SceneObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f;
    InputButton button = InputButton::Left;

    bool IsPointerMoving() const noexcept { return delta.sqrMagnitude() > 0.0f; }
};

}  // namespace Engine
