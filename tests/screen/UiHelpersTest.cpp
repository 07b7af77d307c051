// The UI helpers driven through the engine's input layer: pointer presses, moves and
// releases go into the frame's input state and frames are stepped, so every event reaches
// the helpers the way the event system delivers it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screen/BtnLongPress.h"
#include "screen/DisplayHelpers.h"
#include "screen/LanguageTexts.h"
#include "screen/PointerRelays.h"
#include "screen/TextLinkProcess.h"
#include "screen/UIRectUtility.h"

namespace {

using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Journal = std::vector<std::string>;

/// Collects the log lines written while it lives.
class LogCapture : public Engine::LogSink {
public:
    void Write(Engine::LogLevel level, std::string_view message) override {
        // The view is copied into an owned string, because the tests read the lines after the
        // logging call has returned and its buffer may be gone.
        lines.push_back({level, std::string(message)});
    }
    // The level must match exactly, while the part may stand anywhere in the message, so a test
    // pins the severity without fixing the whole wording.
    bool Has(Engine::LogLevel level, std::string_view part) const {
        for (const auto& [l, m] : lines)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
};

// Gives each test a canvas, a log capture and a journal for the events of the long-press relay.
// The journal keeps growing through a test, so an expectation lists everything reported so far
// unless the test cleared it first.
class UiHelpersTest : public UiTest::UiFixture {
protected:
    UiHelpersTest() {
        // Default member initialisers run before the constructor body, so log already points to a
        // capture here.
        Engine::Log::AddSink(log);
        canvas = UiTest::MakeCanvas("Canvas");
    }
    // Takes the sink out before the members are destroyed; otherwise log lines of later tests
    // would still go to this capture.
    ~UiHelpersTest() override { Engine::Log::RemoveSink(log); }

    /// Holds the mouse at (x, y), pressed or not, for `seconds` in frames of `frame` seconds.
    void Hold(float x, float y, bool down, float seconds, float frame = 0.05f) {
        // The input state stays as set after the call returns, so the next Hold continues from
        // this position and button state. A press followed by a release therefore takes two calls.
        runtime.input().mousePosition = Vector2(x, y);
        runtime.input().mouseButtons[0] = down;
        // The tolerance absorbs the rounding error of summing float steps, which could otherwise
        // add a frame. With 0.05 s frames, 0.05 s gives one step and 1.5 s gives 30.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) runtime.Step(frame);
    }
    /// An image with a long-press relay whose events append to `journal`.
    BtnLongPress* LongPressButton(bool withButton) {
        // The image spans x 100 to 300 and y 100 to 200, so (150, 150) in the tests is on it and
        // (600, 600) is off it.
        SceneObject* o = UiTest::MakeImage("Hold", canvas, 100, 100, 200, 100)->sceneObject();
        // Added before the first frame, since the relay looks for the button in Start. Without it
        // the button member stays null, so a test may use that member only after passing true.
        if (withButton) button = o->AddComponent<Engine::Button>();
        auto* press = o->AddComponent<BtnLongPress>();
        press->onPress->AddListener([this] { journal.push_back("press"); });
        press->onClick->AddListener([this] { journal.push_back("click"); });
        press->onClickUp->AddListener([this] { journal.push_back("up"); });
        runtime.Step(0.016f);  // Start: finds the button
        return press;
    }

    // Shared with the log system while registered. The fixture keeps its own reference so the
    // tests can read the captured lines.
    std::shared_ptr<LogCapture> log = std::make_shared<LogCapture>();
    SceneObject* canvas = nullptr;
    Engine::Button* button = nullptr;
    Journal journal;
};

// ---- UIRectUtility ----------------------------------------------------------------------

TEST_F(UiHelpersTest, OverlapIsJudgedByTheCornersOfTheSecondRectangleOnly) {
    // x2 and y2 place the bottom-left corner of the second rectangle, w2 and h2 give its size. The
    // first one spans 100 to 300 on both axes, so a second at 250 with size 200 has its corner
    // (250, 250) inside, while one from 0 to 600 covers the first completely with all four corners
    // outside.
    struct Case {
        const char* what;
        float x2, y2, w2, h2;
        bool expected;
    };
    const Case cases[] = {
        {"second wholly inside the first", 150, 150, 50, 50, true},
        {"first wholly inside the second (no corner of it inside)", 0, 0, 600, 600, false},
        {"one corner of the second inside", 250, 250, 200, 200, true},
        {"apart", 400, 400, 50, 50, false},
    };
    Engine::RectTransform* first = UiTest::MakeRect("First", canvas, 100, 100, 200, 200)->rectTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* second = UiTest::MakeRect("Second", canvas, c.x2, c.y2, c.w2, c.h2);
        EXPECT_EQ(UIRectUtility::Instance()->JudgeOverlap(first, second->rectTransform()), c.expected);
        // Removed at once so that each case starts with just the first rectangle under the canvas.
        Engine::DestroyImmediate(second);
    }
}

TEST_F(UiHelpersTest, ScreenPointsBecomeLocalPointsOfTheRectangle) {
    Engine::RectTransform* rect = UiTest::MakeRect("Rect", canvas, 100, 200, 50, 50)->rectTransform();
    SceneObject* marker = UiTest::MakeRect("Marker", canvas, 130, 210, 1, 1);
    UIRectUtility* utility = UIRectUtility::Instance();
    // The local point is the screen point minus the pivot's position: 110 - 100 = 10 and 240 - 200
    // = 40. The z of 7 does not carry over.
    EXPECT_EQ(utility->ToLocalPointByPos(rect, Vector3(110, 240, 7)), Vector3(10, 40, 0));  // pivot at bottom-left
    // This variant takes the point from another transform: the marker at (130, 210) lies 30 right
    // of and 10 above the pivot.
    EXPECT_EQ(utility->ToLocalPoint(rect, marker->transform()), Vector3(30, 10, 0));
    EXPECT_THROW(utility->JudgeOverlap(nullptr, rect), Engine::ArgumentError);
}

// ---- BtnLongPress -----------------------------------------------------------------------

TEST_F(UiHelpersTest, LongPressReportsThePressOnceAndSwallowsTheClick) {
    LongPressButton(false);  // no button: works as if interactable
    // 1.5 s covers both waits, the 1.0 s threshold and the 0.1 s count-down that follows it, so
    // the event fires while the button is still held.
    Hold(150, 150, true, 1.5f);
    EXPECT_EQ(journal, (Journal{"press"}));
    // The release comes over the same object and would normally make a click. After a fired long
    // press just the release is reported.
    Hold(150, 150, false, 0.05f);
    EXPECT_EQ(journal, (Journal{"press", "up"}));
}

TEST_F(UiHelpersTest, ShortTapReportsTheReleaseThenTheClick) {
    BtnLongPress* press = LongPressButton(false);
    Hold(150, 150, true, 0.3f);
    Hold(150, 150, false, 0.05f);
    // The order matters to listeners: the release is reported before the click that it completes.
    EXPECT_EQ(journal, (Journal{"up", "click"}));
    EXPECT_FALSE(press->isPress);
}

// Frames of 1/32 s add up exactly. A frame's behaviours update before its pointer events,
// so the press frame itself is not counted and the release frame is.
constexpr float kExact = 1.0f / 32.0f;

TEST_F(UiHelpersTest, LongPressFiresOnTheFirstFrameAfterThresholdAndCountDown) {
    BtnLongPress* press = LongPressButton(false);
    // Counted frame 33 passes 1.0 s; frames 33..35 count 0.09375 s of the 0.1 s down.
    Hold(150, 150, true, 36 * kExact, kExact);
    // Of the 36 held frames 35 are counted. After 32 the time is exactly 1.0 s, which does not yet
    // pass the threshold; the 33rd does and sets isPress. The event itself still waits for the
    // count-down.
    EXPECT_TRUE(press->isPress);
    EXPECT_EQ(journal, Journal{});
    // The 36th counted frame brings the count-down to 4/32 = 0.125 s, past 0.1 s, and the event
    // fires.
    Hold(150, 150, true, kExact, kExact);
    EXPECT_EQ(journal, (Journal{"press"}));
    EXPECT_FALSE(press->isDown);
    // Firing puts the full count-down back, so the next long press waits the whole time again.
    EXPECT_FLOAT_EQ(press->timer, BtnLongPress::kTimer);
    Hold(150, 150, true, 1.0f, kExact);  // still held: only once per press
    EXPECT_EQ(journal, (Journal{"press"}));
}

TEST_F(UiHelpersTest, ReleaseDuringTheCountDownLeavesTheRestToTheNextPress) {
    BtnLongPress* press = LongPressButton(false);
    Hold(150, 150, true, 34 * kExact, kExact);  // 33 frames counted
    Hold(150, 150, false, kExact, kExact);      // the 34th, then the release
    // Two frames came off the count-down: the 33rd, which passed the threshold, and the 34th,
    // which still updated before the release was delivered. That leaves 0.1 - 0.0625 = 0.0375 s,
    // and the release does not refill it.
    EXPECT_FLOAT_EQ(press->timer, 0.1f - 2 * kExact);
    journal.clear();
    // With the rest carried over the second counted frame past the threshold fires; a full
    // count-down would need two more.
    Hold(150, 150, true, 35 * kExact, kExact);
    // 35 held frames count as 34. The 33rd takes the carried 0.0375 s down to 0.00625 s and the
    // 34th takes it below zero, so the event fires there instead of on the 36th.
    EXPECT_EQ(journal, (Journal{"press"}));
}

TEST_F(UiHelpersTest, LeavingTheObjectCancelsTheLongPressAndTheSwallow) {
    BtnLongPress* press = LongPressButton(false);
    // Pressed, moved off before the threshold: no long press however long it is held.
    Hold(150, 150, true, 0.5f);
    // Leaving after 0.5 s stops the counting. The 2 s spent outside would be long enough to fire
    // if the time went on running.
    Hold(600, 600, true, 2.0f);
    Hold(600, 600, false, 0.05f);
    // The release still reaches the object that took the press, although the pointer is elsewhere.
    // No click follows, since the pointer was let go off the object.
    EXPECT_EQ(journal, (Journal{"up"}));
    journal.clear();
    // A fired long press, then off and back on: the click is no longer swallowed.
    Hold(150, 150, true, 1.5f);
    EXPECT_TRUE(press->isPress);
    Hold(600, 600, true, 0.05f);
    // isPress is what swallows the click, and leaving the object clears it.
    EXPECT_FALSE(press->isPress);
    Hold(150, 150, true, 0.05f);
    Hold(150, 150, false, 0.05f);
    // Press and release are both on the object again, so the engine delivers a click, and with
    // isPress cleared the relay passes it on.
    EXPECT_EQ(journal, (Journal{"press", "up", "click"}));
}

TEST_F(UiHelpersTest, NonInteractableButtonNeitherCountsNorClicks) {
    BtnLongPress* press = LongPressButton(true);
    button->SetInteractable(false);
    Hold(150, 150, true, 1.5f);
    // The time held stays at zero rather than being counted and ignored, so nothing is left over
    // for a later press.
    EXPECT_FLOAT_EQ(press->downTime, 0.0f);
    Hold(150, 150, false, 0.05f);
    Hold(150, 150, true, 0.1f);
    Hold(150, 150, false, 0.05f);
    EXPECT_EQ(journal, (Journal{"up", "up"}));  // releases are still reported
    // The relay follows the button's current state: the same component that refused the click
    // above reports it after this, with no new set-up.
    button->SetInteractable(true);
    Hold(150, 150, true, 0.1f);
    Hold(150, 150, false, 0.05f);
    EXPECT_EQ(journal, (Journal{"up", "up", "up", "click"}));
}

// ---- pointer relays ---------------------------------------------------------------------

TEST_F(UiHelpersTest, DragHandlerRelaysEachPointerEventAndDragComponentFollowsTheDeltas) {
    SceneObject* o = UiTest::MakeImage("Drag", canvas, 100, 100, 100, 100)->sceneObject();
    auto* handler = o->AddComponent<UIDragHandler>();
    auto* drag = o->AddComponent<UIDragComponent>();
    EXPECT_EQ(handler->GetID(), o->GetInstanceID());
    Journal events;
    Vector2 lastDelta;
    // Builds one recording handler per event name. The name is captured by value because the
    // parameter is gone once note returns; the journal and the delta are locals of the test and
    // outlive the handlers' use.
    auto note = [&](const char* what) {
        return [&events, &lastDelta, what](Engine::PointerEventData e) {
            events.push_back(what);
            lastDelta = e.delta;
        };
    };
    handler->OnPointerDownAction = note("down");
    handler->OnBeginDragAction = note("begin");
    handler->OnDragAction = note("drag");
    handler->OnPointerUpAction = note("up");
    handler->OnEndDragAction = note("end");
    // OnPointerClickAction left unset: a click after the drag would call nothing.
    Mouse(150, 150, true);
    Mouse(170, 140, true);  // 20 px: past the drag threshold
    Mouse(200, 140, true);
    Mouse(200, 140, false);
    // The first move passes the drag threshold and reports both the begin and a drag, the second
    // move reports another drag. On the release, up comes before end.
    EXPECT_EQ(events, (Journal{"down", "begin", "drag", "drag", "up", "end"}));
    EXPECT_EQ(lastDelta, Vector2(0, 0));  // drag end: no movement since the last drag
    // The object starts at (100, 100) and takes on both moves, (20, -10) and (30, 0), which gives
    // (150, 90). The movement that began the drag is therefore not lost.
    EXPECT_EQ(drag->rectTransform->anchoredPosition(), Vector2(150, 90));
    EXPECT_EQ(UIDragHandler::Sub(Vector3(3, 2, 1), Vector3(1, 1, 1)), Vector3(2, 1, 0));
}

TEST_F(UiHelpersTest, ClickPointReportsThePressPositionsAndTriggerUtilReportsPressAndRelease) {
    SceneObject* o = UiTest::MakeImage("Point", canvas, 100, 100, 100, 100)->sceneObject();
    auto* point = o->AddComponent<ButtonClickPoint>();
    // Optionals tell a callback that was not called from one that reported a zero position.
    std::optional<Vector2> screen;
    std::optional<Vector3> world;
    point->OnPointClick = [&](Vector2 p) { screen = p; };
    point->OnPointClickWordlPosition = [&](Vector3 p) { world = p; };
    auto* util = o->AddComponent<EventTriggerUtil>();
    // The trigger must be set before the next frame, because the component adds its entries to it
    // when it starts.
    util->eventTrigger = o->AddComponent<Engine::EventTrigger>();
    std::vector<int> codes;
    util->onEvent = [&](int code) { codes.push_back(code); };
    runtime.Step(0.016f);
    Mouse(120, 130, true);
    Mouse(125, 131, false);  // a click; the release point is not the press point
    // Code 1 stands for the press and 2 for the release.
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
    ASSERT_TRUE(screen && world);
    EXPECT_EQ(*screen, Vector2(120, 130));
    // The world position is compared in x and y; its z is left open.
    EXPECT_EQ(Vector2(world->x, world->y), Vector2(120, 130));
    Mouse(600, 600, false);  // leaving: the entry for it carries no action
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
    // Three entries were added at the start: press, release and the one for leaving.
    ASSERT_EQ(util->eventTrigger->triggers.size(), 3u);

    // Without a trigger the start logs an error instead of throwing, and the reference stays
    // empty.
    auto* unset = UiTest::MakeRect("Unset", canvas, 0, 0, 1, 1)->AddComponent<EventTriggerUtil>();
    runtime.Step(0.016f);
    EXPECT_TRUE(log->Has(Engine::LogLevel::Error, "eventTrigger is not set"));
    EXPECT_FALSE(unset->eventTrigger);
}

// ---- display helpers --------------------------------------------------------------------

TEST_F(UiHelpersTest, ToggleShowsAndHidesItsObjectsFromStart) {
    auto* toggle = UiTest::MakeImage("Toggle", canvas, 0, 0, 50, 50)->sceneObject()->AddComponent<Engine::Toggle>();
    SceneObject* shown = SceneObject::Create("Shown");
    SceneObject* hidden = SceneObject::Create("Hidden");
    auto* util = SceneObject::Create("Util")->AddComponent<ToggleUtil>();
    util->toggle = toggle;
    util->isOnShow = {shown};
    util->isOnHide = {hidden};
    runtime.Step(0.016f);  // start: the toggle's current state (on)
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    // Changing the toggle raises its change event, which the helper listens to, so the two lists
    // swap without a direct call.
    toggle->SetIsOn(false);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());

    util->isOnShow = {nullptr, shown};  // a missing entry stops the operation there
    // The null entry comes first, so the operation ends before it reaches the shown object, which
    // stays inactive from the step above. The log names the list that has the gap.
    util->OnToggleValueChange(true);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(log->Has(Engine::LogLevel::Error, "isOnShow"));
}

TEST_F(UiHelpersTest, ItemHeapLaysChildrenOutAndClearsThemAtOnce) {
    auto* heap = SceneObject::Create("Heap")->AddComponent<ItemHeap>();
    for (const char* name : {"A", "B", "C"}) SceneObject::Create(name, heap->transform());
    heap->xDistance = 50;
    // Child i goes to x = i * xDistance, here 0, 50 and 100, with y and z at 0.
    heap->RefreshItem();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(heap->transform()->GetChild(i)->localPosition(), Vector3(50.0f * static_cast<float>(i), 0, 0));
    heap->ClearChild();
    EXPECT_EQ(heap->transform()->childCount(), 0);  // before the end of the frame
    heap->RefreshItem();                            // no children: nothing
}

TEST_F(UiHelpersTest, UIListIndicesPastTheEndGiveNothingAndNegativeOnesFail) {
    auto* list = SceneObject::Create("List")->AddComponent<UIList>();
    Engine::Transform* a = SceneObject::Create("A")->transform();
    list->Add(a);
    EXPECT_EQ(list->GetItem(0), a);
    EXPECT_EQ(list->GetItem(1), nullptr);
    list->RemoveAt(1);  // past the end: nothing
    EXPECT_EQ(list->GetLength(), 1);
    // The two ends are treated differently: an index past the last item is quietly ignored, while
    // a negative one throws. A caller can't pass -1 to mean no item.
    EXPECT_THROW(list->GetItem(-1), Engine::ArgumentError);
    EXPECT_THROW(list->RemoveAt(-1), Engine::ArgumentError);
    list->RemoveAt(0);
    EXPECT_EQ(list->GetLength(), 0);
}

TEST_F(UiHelpersTest, ChangeImageColorPaintsAndResetsToOpaqueWhite) {
    Engine::Image* a = UiTest::MakeImage("A", canvas, 0, 0, 10, 10);
    Engine::Image* b = UiTest::MakeImage("B", canvas, 0, 0, 10, 10);
    auto* change = SceneObject::Create("Change")->AddComponent<ChangeImageColor>();
    change->images = {a, b};
    change->target = Engine::Color(0.5f, 0.25f, 0.0f, 0.5f);
    change->ChangeColor();
    // Checking the last image shows that the whole list is painted, and the comparison includes
    // the alpha of 0.5.
    EXPECT_EQ(b->color(), change->target);
    // Reset paints white whatever the images showed before; earlier colours are not remembered.
    change->Reset();
    EXPECT_EQ(a->color(), Engine::Color(1, 1, 1, 1));
    EXPECT_EQ(b->color(), Engine::Color(1, 1, 1, 1));
}

// ---- language texts ---------------------------------------------------------------------

TEST_F(UiHelpersTest, ShowByLanguageComparesWithTheStoredLanguage) {
    struct Case {
        Language show;
        std::optional<int> stored;
        bool shown;
    };
    const Case cases[] = {
        {Language::English, 1, true},
        {Language::English, std::nullopt, false},  // nothing stored: the default 2
        {Language::Portuguese, std::nullopt, true},
        {Language::Portuguese, 1, false},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for a failure message: the language in the tens and the
        // stored value in the units. English with 1 stored gives 11, Portuguese with nothing
        // stored gives 20.
        SCOPED_TRACE(static_cast<int>(c.show) * 10 + c.stored.value_or(0));
        // The preferences outlast a case. Without this the second case would find the 1 stored by
        // the first and show its object.
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored) Engine::PlayerPrefs::SetInt(ShowByLanguage::kPreferenceKey, *c.stored);
        SceneObject* o = SceneObject::Create("Flag");
        // The language must be set before the frame is stepped, since the object is compared and
        // switched during that frame.
        o->AddComponent<ShowByLanguage>()->showOnLaungeId = c.show;
        runtime.Step(0.016f);
        EXPECT_EQ(o->activeSelf(), c.shown);
        Engine::DestroyImmediate(o);
    }
    // Later tests share the same preferences, so none may be left behind.
    Engine::PlayerPrefs::DeleteAll();
}

class TxtCodeTest : public UiHelpersTest {
protected:
    // The hook is static and the test's function refers to a local of the test body. Clearing it
    // here keeps later code from calling into a variable that is gone.
    ~TxtCodeTest() override { TxtCode::OnGetLocalizeText = nullptr; }
};

TEST_F(TxtCodeTest, LabelsTakeTheLocalisedTextWhenEnabledAndOnLocalize) {
    std::string language = "en";
    TxtCode::OnGetLocalizeText = [&](const std::string& key) -> std::optional<std::string> {
        if (key == "missing") return std::nullopt;
        return language + ":" + key;
    };
    auto* label = UiTest::MakeRect("Label", canvas, 0, 0, 200, 40)->AddComponent<Engine::Text>();
    label->SetText("old");
    SceneObject* object = label->sceneObject();
    // Inactive while the component is added, so that it is not enabled, and does not localise,
    // before its key is set.
    object->SetActive(false);
    auto* code = object->AddComponent<TxtCode>();
    code->key = "title";
    object->SetActive(true);  // enabled: finds the label, localises
    EXPECT_EQ(label->text(), "en:title");
    language = "pt";
    // The component does not notice a language change by itself; Localize asks the hook again for
    // the current key.
    code->Localize();
    EXPECT_EQ(label->text(), "pt:title");
    code->key = "missing";  // a none result leaves the text
    code->Localize();
    code->key = "";
    code->Localize();
    EXPECT_EQ(label->text(), "pt:title");
    EXPECT_TRUE(log->lines.empty());

    auto* bare = SceneObject::Create("NoLabel")->AddComponent<TxtCode>();
    bare->key = "title";
    bare->Localize();  // no label: caught and logged as information
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].first, Engine::LogLevel::Info);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with 123.
    EXPECT_EQ(log->lines[0].second.rfind("123", 0), 0u);
}

// ---- TextLinkProcess --------------------------------------------------------------------

class TextLinkTest : public UiHelpersTest {
protected:
    TextLinkTest() {
        label = UiTest::MakeRect("Label", canvas, 100, 100, 600, 60)->AddComponent<Engine::RichTextLabel>();
        label->fontSize = 24;
        label->SetText(R"(Read <link="terms">the terms</link> before you play)");
        // Sits on the label's own object, where it finds the label by itself.
        links = label->sceneObject()->AddComponent<TextLinkProcess>();
        links->clickCallBack = [this](const std::string& id, const std::string& text) { calls.push_back(id + "|" + text); };
    }
    /// A screen point over the label where the link `id` is (or is not) found.
    std::optional<Vector2> PointWhere(bool onLink) const {
        // Scans the label in steps of 3 px, so the tests need no fixed glyph positions, which
        // depend on the font. The condition holds when the state found is the wanted one: on a
        // link the result is not empty, and false != true returns the point.
        for (float y = 101; y < 160; y += 3)
            for (float x = 101; x < 700; x += 3)
                if (label->GetLinkAt(Vector2(x, y)).empty() != onLink) return Vector2(x, y);
        // No such point exists, for instance if the text was not laid out. The tests assert on
        // this before using the points.
        return std::nullopt;
    }
    void ClickAt(Vector2 p) {
        Mouse(p.x, p.y, true);
        Mouse(p.x, p.y, false);
    }

    Engine::RichTextLabel* label = nullptr;
    TextLinkProcess* links = nullptr;
    Journal calls;
};

TEST_F(TextLinkTest, ClickOnALinkReportsItsIdAndTextAndOutsideEveryLinkNothing) {
    EXPECT_EQ(links->ttp.Get(), label);
    EXPECT_FALSE(links->cam);  // no "UICamera" object: screen-space UI
    const std::optional<Vector2> outside = PointWhere(false);
    const std::optional<Vector2> inside = PointWhere(true);
    ASSERT_TRUE(outside && inside);
    // The point is still on the label, so the click does reach the component, which then finds no
    // link there.
    ClickAt(*outside);
    EXPECT_EQ(calls, Journal{});
    ClickAt(*inside);
    EXPECT_EQ(calls, (Journal{"terms|the terms"}));
}

TEST_F(TextLinkTest, TheLinkIsFoundUnderThePointerNowNotWhereThePressWas) {
    const std::optional<Vector2> outside = PointWhere(false);
    const std::optional<Vector2> inside = PointWhere(true);
    ASSERT_TRUE(outside && inside);
    // A click reported by the engine, with the pointer already elsewhere.
    Engine::PointerEventData e;
    // The event claims that both press and release were on the link, while the live mouse position
    // set next is off it.
    e.position = e.pressPosition = *inside;
    runtime.input().mousePosition = *outside;
    links->OnPointerClick(e);
    EXPECT_EQ(calls, Journal{});
    runtime.input().mousePosition = *inside;
    // The event is unchanged and just the mouse has moved, so the link is looked up at the current
    // input position and not at the one in the event.
    links->OnPointerClick(e);
    EXPECT_EQ(calls, (Journal{"terms|the terms"}));
}

}  // namespace
