/*
 * Turns mouse and touch input into enter, exit, press, click, drag and drop calls on the objects
 * hit by the UI ray cast. Process first replays the queued presses and releases, then brings each
 * pointer to its current position, and last ends pointers that are no longer present.
 * ProcessPointer does the work for one pointer, in the order ray cast, hover, press, release,
 * drag. State lives per pointer id between frames, and `down` decides whether an input counts as a
 * new press or release.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine {

namespace detail {
void LogHandlerError(const char* what) {
    Log::Error(std::string("UI event handler failed: ") + what);
}
}  // namespace detail

namespace {

constexpr int kMouseId = -1;
constexpr float kDoubleClickTime = 0.3f;

// An object counts as its own ancestor here; a null `o` gives false.
bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
    for (; o != nullptr; o = o->ParentObject())
        if (o == ancestor) return true;
    return false;
}

/// The deepest object that is an ancestor of (or equal to) both.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    // Climbing from `a` makes the first match the deepest one. The result is null when either
    // object is null or they share no ancestor.
    for (SceneObject* o = a; o != nullptr; o = o->ParentObject())
        if (IsAncestorOrSelf(o, b)) return o;
    return nullptr;
}

}  // namespace

const PointerEventData* EventSystem::pointer(int pointerId) const {
    const auto it = pointers_.find(pointerId);
    // The result points into the stored state, so it must not be kept: Process erases a touch's
    // entry once that touch is gone.
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const InputState& input = runtime_.input();
    if (pointerId == kMouseId) {
        if (!input.mousePresent) return false;
        // Casts a new ray at the current input position instead of reusing the hit stored by the
        // last Process.
        return RaycastTopmost(input.mousePosition).isValid();
    }
    for (const Touch& t : input.touches)
        if (t.fingerId == pointerId) return RaycastTopmost(t.position).isValid();
    return false;
}

void EventSystem::Process() {
    const InputState input = runtime_.input();  // a copy: handlers may change the state
    // Presses and releases in the order they came, so that a press and a release in one
    // frame still click; the state pass below then finds each pointer where it ended.
    for (const PointerEvent& event : input.pointerEvents) {
        PointerState& s = pointers_[event.pointerId];
        s.data.pointerId = event.pointerId;
        const bool down = event.kind == PointerEvent::Kind::Down;
        // Only a change of state counts: a Down while already down, or an Up while up, is handled
        // as a plain move.
        ProcessPointer(s, event.position, down && !s.down, !down && s.down, event.pointerId != kMouseId);
    }
    std::set<int> present;
    if (!input.touches.empty()) {
        for (const Touch& t : input.touches) {
            present.insert(t.fingerId);
            PointerState& s = pointers_[t.fingerId];
            // A touch first seen in a later phase still gets its press. One that already pressed
            // and released in the queue arrives here up and Ended, which gives neither a press nor
            // a release, so it does not click twice.
            const bool began = t.phase == TouchPhase::Began || (!s.down && t.phase != TouchPhase::Ended &&
                                                                t.phase != TouchPhase::Canceled);
            const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            s.data.pointerId = t.fingerId;
            ProcessPointer(s, t.position, began && !s.down, ended && (s.down || began), true);
        }
    } else if (input.mousePresent) {
        present.insert(kMouseId);
        PointerState& s = pointers_[kMouseId];
        s.data.pointerId = kMouseId;
        const bool down = input.mouseButtons[0];
        ProcessPointer(s, input.mousePosition, down && !s.down, !down && s.down, false);
    }
    // Pointers that vanished (a touch gone without its end, the mouse while touches are
    // down) end their press; touches also leave what they were over.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (present.count(it->first) == 0) {
            const bool touch = it->first != kMouseId;
            ReleaseAll(it->second, touch);
            if (touch) {
                // erase returns the next iterator, so the increment below must be skipped. The
                // mouse entry is never erased and keeps its position and hover.
                it = pointers_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void EventSystem::ReleaseAll(PointerState& s, bool touch) {
    // Ends the press without a click or a drop. The handlers run before the fields are reset, so
    // they can still read what was pressed and dragged.
    if (s.down) {
        PointerEventData& e = s.data;
        ExecuteEvent<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        if (e.pointerDrag && e.dragging)
            ExecuteEvent<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
        e.pointerDrag.Reset();
        e.dragging = false;
        e.eligibleForClick = false;
        s.down = false;
    }
    if (touch) HandleEnterExit(s, nullptr);
}

void EventSystem::ProcessPointer(PointerState& s, const Vector2& position, bool pressed, bool released, bool touch) {
    PointerEventData& e = s.data;
    e.used = false;
    e.button = InputButton::Left;
    // The first sighting and every press start at zero, so a jump from an old position is not
    // taken for movement.
    e.delta = s.seen && !pressed ? position - e.position : Vector2(0, 0);
    e.position = position;
    s.seen = true;
    e.pointerCurrentRaycast = RaycastTopmost(position);
    SceneObject* current = e.pointerCurrentRaycast.sceneObject.Get();
    // The mouse hovers all the time; a touch only while it is down.
    if (!touch || pressed || s.down) HandleEnterExit(s, current);

    if (pressed) {
        e.eligibleForClick = true;
        e.delta = Vector2(0, 0);
        e.dragging = false;
        e.useDragThreshold = true;
        e.pressPosition = position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;

        SceneObject* newPressed =
            ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        // Without a down handler the press goes to the object that would take the click, so a
        // control that only handles clicks still works.
        if (newPressed == nullptr) newPressed = GetEventHandler<IPointerClickHandler>(current);
        const float now = Time::unscaledTime();
        if (newPressed != nullptr && newPressed == e.pointerPress.Get() && now - e.clickTime < kDoubleClickTime)
            ++e.clickCount;
        else
            e.clickCount = 1;
        e.clickTime = now;
        e.pointerPress = newPressed;
        e.rawPointerPress = current;
        // The drag target is looked up separately from the press, so a container can be dragged by
        // a press on a button inside it.
        e.pointerDrag = GetEventHandler<IDragHandler>(current);
        if (e.pointerDrag)
            ExecuteEvent<IInitializePotentialDragHandler>(
                e.pointerDrag.Get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
        s.down = true;
    }

    if (released) {
        // The release goes to the object that was pressed, even if the pointer has since left it.
        ExecuteEvent<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(current);
        // A click needs the click handler under the pointer now to be the object that took the
        // press. Sliding off before the release gives no click.
        if (e.pointerPress && e.pointerPress.Get() == clickHandler && e.eligibleForClick) {
            ExecuteEvent<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        } else if (e.pointerDrag && e.dragging) {
            // The drop reaches the object under the pointer before the dragged object gets its end
            // of drag below, while pointerDrag is still set.
            ExecuteHierarchy<IDropHandler>(current, [&](IDropHandler& h) { h.OnDrop(e); });
        }
        e.eligibleForClick = false;
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
        if (e.pointerDrag && e.dragging)
            ExecuteEvent<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        e.dragging = false;
        e.pointerDrag.Reset();
        s.down = false;
        if (touch) HandleEnterExit(s, nullptr);
        return;
    }

    // Drag: only while pressed and moving.
    if (!s.down || !e.pointerDrag || !e.IsPointerMoving()) return;
    if (!e.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Squared lengths avoid a square root: with a threshold of 10, a move of (6, 8) gives 100
        // >= 100 and starts the drag. A handler that cleared useDragThreshold at the press gets
        // the drag on the first movement.
        if (!e.useDragThreshold || (e.pressPosition - e.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvent<IBeginDragHandler>(e.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
            e.dragging = true;
        }
    }
    if (e.dragging) {
        // When the drag belongs to another object, the pressed one is released and loses its
        // click. If both are the same object, a release over it can still click.
        if (e.pointerPress && e.pointerPress != e.pointerDrag) {
            ExecuteEvent<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.pointerPress.Reset();
            e.rawPointerPress.Reset();
        }
        // Tested again because the handlers just called may have freed the object.
        if (e.pointerDrag) ExecuteEvent<IDragHandler>(e.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::HandleEnterExit(PointerState& s, SceneObject* target) {
    PointerEventData& e = s.data;
    // An empty pointerEnter can also mean that the hovered object was freed; its surviving
    // ancestors still get their exit from the stored list.
    if (target == nullptr || !e.pointerEnter) {
        // Looping over a copy keeps the iteration valid even if a handler causes the list to
        // change.
        const std::vector<Ref<SceneObject>> hovered = s.hovered;
        for (const Ref<SceneObject>& h : hovered)
            ExecuteEvent<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
        s.hovered.clear();
        if (target == nullptr) {
            e.pointerEnter.Reset();
            return;
        }
    }
    if (e.pointerEnter.Get() == target && target != nullptr) return;
    SceneObject* old = e.pointerEnter.Get();
    // Shared ancestors get neither exit nor enter. Moving from one child of a panel to another
    // exits the first and enters the second, and the panel notices nothing.
    SceneObject* root = CommonRoot(old, target);
    for (SceneObject* t = old; t != nullptr && t != root; t = t->ParentObject()) {
        ExecuteEvent<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
        // Freed objects are dropped from the list in the same pass.
        std::erase_if(s.hovered, [t](const Ref<SceneObject>& h) { return !h || h.Get() == t; });
    }
    e.pointerEnter = target;
    std::vector<Ref<SceneObject>> entered;
    for (SceneObject* t = target; t != nullptr && t != root; t = t->ParentObject()) {
        ExecuteEvent<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
        entered.emplace_back(t);
    }
    // Keep the hovered list deepest first.
    entered.insert(entered.end(), s.hovered.begin(), s.hovered.end());
    // The old entries still in the list are the shared ancestors, so they belong behind the newly
    // entered objects.
    s.hovered = std::move(entered);
}

}  // namespace Engine
