/*
 * Gives UI tests a simulated screen, builders for canvases, rectangles and images, and a component
 * that records pointer events. A test builds its tree with the free functions, attaches recorders
 * through the fixture, then feeds in mouse or touch input. Each input helper sets the state and
 * steps the runtime one frame, so its effects can be checked as soon as it returns. Recorders made
 * by one fixture write to one journal, which keeps events of different objects in the order they
 * arrived.
 */
#pragma once
// Small builders for UI tests: a root canvas over a test screen and rectangles placed in
// screen pixels (the canvas has scale 1, so anchored positions are screen pixels).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "EngineTestSupport.h"

namespace UiTest {

// Without a parent this makes a root canvas; with one, a nested canvas. The sorting order is
// stored in both cases, but a nested canvas sorts by it only after the test turns on override
// sorting.
inline Engine::SceneObject* MakeCanvas(const std::string& name, int sortingOrder = 0,
                                       Engine::SceneObject* parent = nullptr) {
    using Engine::SceneObject;
    SceneObject* o = parent ? SceneObject::Create(name, parent->transform(), SceneObject::TransformKind::Rect)
                            : SceneObject::Create(name, SceneObject::TransformKind::Rect);
    auto* canvas = o->AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    // The ray caster makes the canvas's graphics hittable; a test that wants a canvas to be
    // ignored disables it.
    o->AddComponent<Engine::GraphicRaycaster>();
    if (parent) {  // a nested canvas fills its parent
        o->rectTransform()->SetAnchorMin(Engine::Vector2(0, 0));
        o->rectTransform()->SetAnchorMax(Engine::Vector2(1, 1));
        // With the anchors on the parent's opposite corners, a size delta of zero means exactly
        // the parent's size.
        o->rectTransform()->SetSizeDelta(Engine::Vector2(0, 0));
    }
    return o;
}

/// A child rectangle whose bottom-left corner is at (x, y) of its parent's rectangle.
inline Engine::SceneObject* MakeRect(const std::string& name, Engine::SceneObject* parent, float x, float y, float w,
                                     float h) {
    using Engine::SceneObject;
    SceneObject* o = SceneObject::Create(name, parent->transform(), SceneObject::TransformKind::Rect);
    Engine::RectTransform* rt = o->rectTransform();
    // Both anchors sit on one corner, so the size delta is the full size. With the pivot on the
    // same corner, the anchored position is the bottom left of the rectangle.
    rt->SetAnchorMin(Engine::Vector2(0, 0));
    rt->SetAnchorMax(Engine::Vector2(0, 0));
    rt->SetPivot(Engine::Vector2(0, 0));
    rt->SetAnchoredPosition(Engine::Vector2(x, y));
    rt->SetSizeDelta(Engine::Vector2(w, h));
    return o;
}

// Returns the component, not the object, so nesting something under the image goes through its
// sceneObject().
inline Engine::Image* MakeImage(const std::string& name, Engine::SceneObject* parent, float x, float y, float w,
                                float h) {
    return MakeRect(name, parent, x, y, w, h)->AddComponent<Engine::Image>();
}

/// Journals every pointer event it receives as "<object>.<Event>".
class PointerRecorder : public Engine::Behaviour,
                        public Engine::IPointerEnterHandler,
                        public Engine::IPointerExitHandler,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IPointerClickHandler,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler,
                        public Engine::IDropHandler {
public:
    explicit PointerRecorder(std::shared_ptr<std::vector<std::string>> journal) : journal_(std::move(journal)) {}
    // A copy of the data from the latest event, which stays readable after the handler has
    // returned.
    Engine::PointerEventData last;

    void OnPointerEnter(Engine::PointerEventData& e) override { Note("Enter", e); }
    void OnPointerExit(Engine::PointerEventData& e) override { Note("Exit", e); }
    void OnPointerDown(Engine::PointerEventData& e) override { Note("Down", e); }
    void OnPointerUp(Engine::PointerEventData& e) override { Note("Up", e); }
    void OnPointerClick(Engine::PointerEventData& e) override { Note("Click", e); }
    void OnBeginDrag(Engine::PointerEventData& e) override { Note("BeginDrag", e); }
    // The movement is part of the entry, cut to whole pixels toward zero: a delta of (30.7, -0.5)
    // is noted as Drag(30,0).
    void OnDrag(Engine::PointerEventData& e) override {
        Note("Drag(" + std::to_string(static_cast<int>(e.delta.x)) + "," + std::to_string(static_cast<int>(e.delta.y)) +
                 ")",
             e);
    }
    void OnEndDrag(Engine::PointerEventData& e) override { Note("EndDrag", e); }
    void OnDrop(Engine::PointerEventData& e) override { Note("Drop", e); }

private:
    // The object's name is read when the event arrives, so renaming an object affects later
    // entries only.
    void Note(const std::string& what, Engine::PointerEventData& e) {
        last = e;
        journal_->push_back(sceneObject()->name() + "." + what);
    }
    std::shared_ptr<std::vector<std::string>> journal_;
};

class UiFixture : public EngineTest::RuntimeTest {
protected:
    // Sets the screen size before the test body runs, so canvases are created against 1000 x 800.
    UiFixture() {
        runtime.device().screenWidth = 1000;
        runtime.device().screenHeight = 800;
        EngineTest::RuntimeTest::NoFixedSteps();
    }
    // The flag is the button's state during the frame, not a change. A click takes a call with
    // true and then one with false; repeated calls with true at new positions make a drag.
    void Mouse(float x, float y, bool down) {
        runtime.input().mousePosition = Engine::Vector2(x, y);
        runtime.input().mouseButtons[0] = down;
        runtime.Step(0.016f);
    }
    // Replaces the whole touch list, so one finger is down at most. The caller supplies the phases
    // in a sensible order, such as began, moved, ended.
    void SetTouch(int finger, float x, float y, Engine::TouchPhase phase) {
        Engine::Touch t;
        t.fingerId = finger;
        t.position = Engine::Vector2(x, y);
        t.phase = phase;
        runtime.input().touches = {t};
        runtime.Step(0.016f);
    }
    // Runs a frame with no finger on the screen, for use after a touch has ended.
    void NoTouches() {
        runtime.input().touches.clear();
        runtime.Step(0.016f);
    }
    PointerRecorder* Record(Engine::SceneObject* o) { return o->AddComponent<PointerRecorder>(events); }
    // Returns the entries since the last call. The vector is emptied in place and not replaced,
    // because the recorders hold the same one and would otherwise go on writing to the old
    // journal.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> out = *events;
        events->clear();
        return out;
    }
    // Ownership is shared with the recorders, so the journal stays valid for those destroyed after
    // the fixture's own members.
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
};

}  // namespace UiTest
