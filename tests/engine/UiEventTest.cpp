// Pointer event sequences: press/release/click, drag with deltas, enter/exit, touch.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Engine;
using UiTest::UiFixture;
using Events = std::vector<std::string>;

namespace {

// Feeds simulated mouse and touch input through whole frames and compares the exact order of the
// events that reach the handlers. The constructor builds the same layout for each test, Record
// attaches a recorder to an object, and TakeEvents returns and empties the one log that all
// recorders share. Pointer state such as hover, press and drag carries over from one input call to
// the next, so the calls of a test form one continuous gesture and cannot be reordered.
class UiEventTest : public UiFixture {
protected:
    UiEventTest() {
        canvas = UiTest::MakeCanvas("Canvas");
        // Child positions are relative to the panel. The panel covers 100..500 on both axes, A
        // covers 100..200 and B covers 300..400 across by 100..200 up. So (150, 150) hits A, (350,
        // 150) hits B, and (900, 700) misses everything.
        panel = UiTest::MakeImage("Panel", canvas, 100, 100, 400, 400)->sceneObject();
        a = UiTest::MakeImage("A", panel, 0, 0, 100, 100)->sceneObject();
        b = UiTest::MakeImage("B", panel, 200, 0, 100, 100)->sceneObject();
    }
    SceneObject* canvas;
    SceneObject* panel;
    SceneObject* a;
    SceneObject* b;
};

TEST_F(UiEventTest, PressAndReleaseOnAnObjectClickIt) {
    Record(a);
    Record(b);
    Mouse(150, 150, false);  // over A
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter"}));
    Mouse(150, 150, true);
    Mouse(150, 150, false);
    // No second Enter appears, since the pointer was already over A. Up is delivered before Click.
    EXPECT_EQ(TakeEvents(), (Events{"A.Down", "A.Up", "A.Click"}));
}

TEST_F(UiEventTest, QueuedPressesAndReleasesOfOneFrameAreDeliveredInOrder) {
    Record(a);
    Record(b);
    using Kind = PointerEvent::Kind;
    // Id -1 is the mouse and 3 a finger. The queue holds three complete clicks at two places,
    // which the single mouse position of a frame could not express.
    runtime.input().pointerEvents = {{-1, Kind::Down, Vector2(150, 150)}, {-1, Kind::Up, Vector2(150, 150)},
                                     {-1, Kind::Down, Vector2(350, 150)}, {-1, Kind::Up, Vector2(350, 150)},
                                     {3, Kind::Down, Vector2(150, 150)},  {3, Kind::Up, Vector2(150, 150)}};
    // The final position agrees with the last queued mouse event, so the hover update adds no
    // further Enter or Exit.
    runtime.input().mousePosition = Vector2(350, 150);  // where the mouse ended, button up
    runtime.Step(0.016f);
    // The mouse leaves A and enters B before its second press is delivered. The finger then enters
    // A on its own and leaves on release, while the mouse stays over B, which is why no B.Exit
    // follows.
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit", "B.Enter", "B.Down", "B.Up",
                                    "B.Click", "A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}));
    EXPECT_TRUE(runtime.input().pointerEvents.empty());  // delivered once
    runtime.Step(0.016f);
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(UiEventTest, PressOnOneReleaseOnAnotherIsNoClick) {
    auto* handler = a->AddComponent<Button>();  // a down/click handler without drag
    int clicks = 0;
    handler->onClick().AddListener([&] { ++clicks; });
    Record(b);
    Mouse(150, 150, true);
    // The button stays held during the move, so the release on B still belongs to the press on A.
    // A click needs both to resolve to the same handler.
    Mouse(350, 150, true);
    Mouse(350, 150, false);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(TakeEvents(), (Events{"B.Enter"}));  // B gets no click either
    // A complete click on A afterwards shows that the failed one left no stale press behind.
    Mouse(150, 150, true);
    Mouse(150, 150, false);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    Record(panel);  // A itself has no handler
    // The ray hits A, the topmost image here, and the search for a handler climbs from there.
    // Press and release both end at the panel, so they also count as a click on it.
    Mouse(150, 150, true);
    Mouse(150, 150, false);
    EXPECT_EQ(TakeEvents(), (Events{"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click"}));
}

TEST_F(UiEventTest, DragStartsAfterTheThresholdAndCarriesDeltas) {
    auto* rec = Record(a);
    Mouse(120, 120, true);
    Mouse(125, 120, true);  // 5 px: below the threshold
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down"}));
    // Each delta is measured from the previous pointer position and not from the press: 135 - 125
    // = 10 and 124 - 120 = 4. The move off A then gives 300 - 135 = 165 and 130 - 124 = 6.
    Mouse(135, 124, true);  // 15 px from the press
    Mouse(135, 124, true);  // not moving: no drag event
    Mouse(300, 130, true);  // off A: the drag stays with A
    Mouse(300, 130, false);
    // Hover is updated before the drag is delivered, so Exit precedes the second Drag. The release
    // happens away from A, so there is an Up and an EndDrag but no Click.
    EXPECT_EQ(TakeEvents(), (Events{"A.BeginDrag", "A.Drag(10,4)", "A.Exit", "A.Drag(165,6)", "A.Up", "A.EndDrag"}));
    // The press position stays fixed for the whole gesture, so a handler can still measure the
    // total distance at the end.
    EXPECT_EQ(rec->last.pressPosition, Vector2(120, 120));
}

TEST_F(UiEventTest, DropGoesToTheObjectUnderTheReleasingPointer) {
    Record(a);
    Record(b);
    Mouse(150, 150, true);
    // One jump of 200 px both crosses to B and passes the drag threshold, so the hover change,
    // BeginDrag and the first Drag arrive in a single frame.
    Mouse(350, 150, true);
    Mouse(350, 150, false);
    // On release, Up goes to the pressed object, then Drop to the object under the pointer, and
    // EndDrag closes the gesture last.
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.BeginDrag", "A.Drag(200,0)",
                                    "A.Up", "B.Drop", "A.EndDrag"}));
}

TEST_F(UiEventTest, EnterAndExitFollowTheHoveredPath) {
    Record(panel);
    Record(a);
    Record(b);
    Mouse(150, 150, false);
    // Enter runs from the innermost object outwards, and Exit uses the same order further down.
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "Panel.Enter"}));
    Mouse(350, 150, false);  // A -> B under the same panel: the panel stays entered
    EXPECT_EQ(TakeEvents(), (Events{"A.Exit", "B.Enter"}));
    Mouse(900, 700, false);  // off every UI element
    EXPECT_EQ(TakeEvents(), (Events{"B.Exit", "Panel.Exit"}));
}

TEST_F(UiEventTest, TouchEntersOnPressAndLeavesOnRelease) {
    auto* rec = Record(a);
    SetTouch(3, 150, 150, TouchPhase::Began);
    // 12 px is enough to start a drag, where 5 px in the mouse test was not.
    SetTouch(3, 162, 150, TouchPhase::Moved);
    SetTouch(3, 162, 150, TouchPhase::Ended);
    // Released over the object that is both press and drag handler: still a click.
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down", "A.BeginDrag", "A.Drag(12,0)", "A.Up", "A.Click",
                                    "A.EndDrag", "A.Exit"}));
    EXPECT_EQ(rec->last.pointerId, 3);
    NoTouches();
    SetTouch(4, 150, 150, TouchPhase::Began);
    SetTouch(4, 150, 150, TouchPhase::Ended);
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down", "A.Up", "A.Click", "A.Exit"}));
    // A touch that vanishes without its end releases (no click).
    SetTouch(5, 150, 150, TouchPhase::Began);
    NoTouches();
    // Up and Exit still pair with the earlier Down and Enter, so a handler is not left pressed or
    // hovered.
    EXPECT_EQ(TakeEvents(), (Events{"A.Enter", "A.Down", "A.Up", "A.Exit"}));
}

TEST_F(UiEventTest, PressRecordsThePressWorldPosition) {
    auto* rec = Record(a);
    a->rectTransform()->SetLocalScale(Vector3(2, 2, 1));  // A now covers 100..300
    // x = 250 lies outside the unscaled A, which ends at 200, so the hit depends on the scale
    // being applied.
    Mouse(250, 180, true);
    ASSERT_TRUE(rec->last.pointerPressRaycast.isValid());
    EXPECT_EQ(rec->last.pointerPressRaycast.sceneObject.Get(), a);
    EXPECT_EQ(rec->last.pointerPressRaycast.worldPosition, Vector3(250, 180, 0));
}

TEST_F(UiEventTest, PointerOverUiQueries) {
    const UiPointerQueries* q = runtime.uiPointerQueries();
    ASSERT_NE(q, nullptr);
    // The queries read the current input when called, so no frame has to run after the position is
    // changed.
    runtime.input().mousePosition = Vector2(150, 150);
    EXPECT_TRUE(q->IsPointerOverUI(-1));
    // The panel lies under this point too; B wins because it is drawn above its parent.
    EXPECT_EQ(q->RaycastTopmost(Vector2(350, 150)), b);
    EXPECT_EQ(q->RaycastTopmost(Vector2(900, 10)), nullptr);
    runtime.input().mousePosition = Vector2(900, 10);
    EXPECT_FALSE(q->IsPointerOverUI(-1));
    Touch t;
    t.fingerId = 7;
    t.position = Vector2(150, 150);
    runtime.input().touches = {t};
    // The mouse is off the UI by now, so a true answer can only come from the touch with this id.
    // An id without a touch gives false.
    EXPECT_TRUE(q->IsPointerOverUI(7));
    EXPECT_FALSE(q->IsPointerOverUI(8));
}

TEST_F(UiEventTest, ButtonClicksOnlyWhileInteractable) {
    auto* button = a->AddComponent<Button>();
    int clicks = 0;
    const int id = button->onClick().AddListener([&] { ++clicks; });
    auto click = [&] {
        Mouse(150, 150, true);
        Mouse(150, 150, false);
    };
    click();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    click();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The group sits on the button's parent: the button's own flag is true again, yet the group
    // above still blocks the click.
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    click();
    EXPECT_EQ(clicks, 1);
    // Interaction is restored first, so the unchanged count can only be due to the removed
    // listener.
    group->interactable = true;
    button->onClick().RemoveListener(id);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventTest, ToggleFlipsOnClickAndGroupsKeepOneOn) {
    auto* group = panel->AddComponent<ToggleGroup>();
    auto* ta = a->AddComponent<Toggle>();
    auto* tb = b->AddComponent<Toggle>();
    // Values and group membership are settled before the listeners are added, so the setup leaves
    // no entries in changes and the group starts with exactly one toggle on.
    ta->SetIsOn(true);
    tb->SetIsOn(false);
    ta->SetGroup(group);
    tb->SetGroup(group);
    std::vector<std::string> changes;
    ta->onValueChanged().AddListener([&](bool on) { changes.push_back(std::string("a=") + (on ? "1" : "0")); });
    tb->onValueChanged().AddListener([&](bool on) { changes.push_back(std::string("b=") + (on ? "1" : "0")); });
    Mouse(350, 150, true);
    Mouse(350, 150, false);
    EXPECT_TRUE(tb->isOn());
    EXPECT_FALSE(ta->isOn());
    Mouse(350, 150, true);  // the last one on stays on
    Mouse(350, 150, false);
    EXPECT_TRUE(tb->isOn());
    // The group turns the old toggle off before the new one reports, and the refused second click
    // raises no event.
    EXPECT_EQ(changes, (Events{"a=0", "b=1"}));
}

TEST_F(UiEventTest, EventTriggerRunsEntriesOfTheEventKind) {
    auto* trigger = a->AddComponent<EventTrigger>();
    std::vector<int> seen;
    trigger->AddEntry(EventTriggerType::PointerDown).AddListener([&](BaseEventData&) { seen.push_back(1); });
    trigger->AddEntry(EventTriggerType::PointerUp).AddListener([&](BaseEventData&) { seen.push_back(2); });
    // An entry without a listener has to be harmless; moving the pointer away below makes it run.
    trigger->AddEntry(EventTriggerType::PointerExit);  // no action
    trigger->AddEntry(EventTriggerType::PointerClick).AddListener([&](BaseEventData& d) {
        // The cast is valid because a click entry receives pointer data. A wrong click count would
        // record -4 and fail the comparison.
        seen.push_back(static_cast<PointerEventData&>(d).clickCount == 1 ? 4 : -4);
    });
    Mouse(150, 150, true);
    Mouse(150, 150, false);
    Mouse(900, 700, false);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(static_cast<int>(EventTriggerType::Cancel), 16);
    EXPECT_EQ(static_cast<int>(EventTriggerType::InitializePotentialDrag), 12);
}

TEST_F(UiEventTest, HandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    a->AddComponent<Button>()->onClick().AddListener([] { throw InvalidOperationError("boom"); });
    // The capture must exist before the click that throws. An exception escaping the frame would
    // end the test before the count is checked.
    ScopedLogCapture cap;
    Mouse(150, 150, true);
    Mouse(150, 150, false);
    EXPECT_EQ(cap.Count(LogLevel::Error, "boom"), 1);
}

}  // namespace
