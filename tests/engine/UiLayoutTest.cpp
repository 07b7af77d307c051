// Grid layout, content size fitting, scroll views and input fields.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

// Runs layout, scroll and input components through the engine and checks the rectangles, texts and
// events that result. Each test builds a small tree under a fresh canvas, configures the
// component, then triggers it by a direct call or by a simulated frame from the inherited runtime.
// The canvas has scale 1, so expected corners and drag distances can be worked out in plain
// pixels.
class UiLayoutTest : public UiFixture {};

// The number of columns is not set here, so the expected cells rest on the default being two. A
// cell's left edge is 5 + column * 110 and its bottom edge is 300 - 7 - 50 - row * 55.
TEST_F(UiLayoutTest, GridPlacesChildrenInCellsAndTheFitterSizesToThem) {
    SceneObject* canvas = UiTest::MakeCanvas("C");
    SceneObject* gridObject = UiTest::MakeRect("Grid", canvas, 0, 0, 300, 300);
    auto* grid = gridObject->AddComponent<GridLayoutGroup>();
    grid->cellSize = Vector2(100, 50);
    grid->spacing = Vector2(10, 5);
    grid->padding = RectOffset(5, 0, 7, 0);
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    std::vector<SceneObject*> items;
    for (int i = 0; i < 6; ++i) items.push_back(UiTest::MakeRect("Item" + std::to_string(i), gridObject, 0, 0, 1, 1));
    items[4]->AddComponent<LayoutElement>()->ignoreLayout = true;  // left where it is
    // Calling the layout directly lets the corners be checked before any frame has run.
    grid->SetLayout();

    struct Case {
        int item;
        Vector2 bottomLeft;
    };
    // Item5 takes the fifth cell since Item4 ignores layout; rows go down from the top.
    for (const Case c : {Case{0, {5, 243}}, Case{1, {115, 243}}, Case{3, {115, 188}}, Case{5, {5, 133}}}) {
        // Corner 0 is the bottom left. Item3 is in column 1 of row 1, so it sits at 5 + 110 = 115
        // and 300 - 7 - 50 - 55 = 188.
        const Vector3 bl = items[c.item]->rectTransform()->GetWorldCorners()[0];
        EXPECT_NEAR(bl.x, c.bottomLeft.x, 1e-3f) << c.item;
        EXPECT_NEAR(bl.y, c.bottomLeft.y, 1e-3f) << c.item;
        EXPECT_EQ(items[c.item]->rectTransform()->rect().width, 100.0f);
    }
    // The ignored item keeps the width of 1 that MakeRect gave it, where a placed one has the cell
    // width of 100.
    EXPECT_EQ(items[4]->rectTransform()->rect().width, 1.0f);

    // Five placed items in two columns need three rows, which is where the factor 3 in the
    // expected height comes from.
    auto* fitter = gridObject->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    runtime.Step(0.016f);  // both apply in LateUpdate
    EXPECT_EQ(gridObject->rectTransform()->rect().width, 215.0f);   // 5 + 2 x 100 + 10
    EXPECT_EQ(gridObject->rectTransform()->rect().height, 167.0f);  // 7 + 3 x 50 + 2 x 5
}

TEST_F(UiLayoutTest, DraggingAScrollViewMovesItsContentWithinBounds) {
    SceneObject* canvas = UiTest::MakeCanvas("C");
    Image* view = UiTest::MakeImage("View", canvas, 0, 0, 200, 100);
    SceneObject* content = UiTest::MakeRect("Content", view->sceneObject(), 0, 0, 200, 300);
    // The content is 300 high in a view of 100, which leaves 200 units of travel. The normalized
    // position is 1 - y / 200, so it runs from 1 at the top to 0 at the bottom.
    RectTransform* crt = content->rectTransform();
    crt->SetAnchorMin(Vector2(0, 1));
    crt->SetAnchorMax(Vector2(0, 1));
    crt->SetPivot(Vector2(0, 1));
    crt->SetAnchoredPosition(Vector2(0, 0));  // its top at the view's top
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    scroll->SetContent(crt);
    scroll->horizontal = false;
    std::vector<float> positions;
    scroll->onValueChanged().AddListener([&](Vector2 p) { positions.push_back(p.y); });
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

    // The press lands inside the view; the next calls keep the button down at new positions, which
    // makes them a drag.
    Mouse(100, 20, true);
    Mouse(130, 70, true);   // up 50 (sideways ignored)
    Mouse(130, 570, true);  // up 500: only 150 more fit
    Mouse(130, 570, false);
    // Moving 50 of 200 gives 1 - 0.25 = 0.75, and the clamped end gives 0. The exact list also
    // shows that releasing the button reports nothing.
    EXPECT_EQ(positions, (std::vector<float>{0.75f, 0.0f}));
    EXPECT_EQ(crt->anchoredPosition(), Vector2(0, 200));

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(crt->anchoredPosition(), Vector2(0, 100));
}

TEST_F(UiLayoutTest, InputFieldCutsToItsLimitAndShowsThePlaceholderWhenEmpty) {
    SceneObject* canvas = UiTest::MakeCanvas("C");
    SceneObject* o = UiTest::MakeRect("Input", canvas, 0, 0, 200, 40);
    auto* field = o->AddComponent<InputField>();
    auto* label = UiTest::MakeRect("Text", o, 0, 0, 200, 40)->AddComponent<Text>();
    auto* hint = UiTest::MakeRect("Hint", o, 0, 0, 200, 40)->AddComponent<Text>();
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    EXPECT_TRUE(hint->enabled());
    std::vector<std::string> changes;
    field->onValueChanged().AddListener([&](std::string s) { changes.push_back(s); });
    // The limit counts characters, not bytes: the three that are kept take nine bytes in UTF-8.
    field->SetCharacterLimit(3);
    field->SetText("你好吗呀");
    field->SetText("你好吗");  // unchanged after the cut: no event
    EXPECT_EQ(field->text(), "你好吗");
    EXPECT_EQ(label->text(), "你好吗");
    EXPECT_FALSE(hint->enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"你好吗"}));
}

}  // namespace
