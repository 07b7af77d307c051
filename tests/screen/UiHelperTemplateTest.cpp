// The UI helpers as the downloaded screens configure them: every field written from a
// template, references to objects of the same template resolved.
#include <gtest/gtest.h>

#include "engine/EngineTestSupport.h"
#include "engine/anim/LoopListView2.h"
#include "engine/core/RectTransform.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "screen/ABaseLoopView.h"
#include "screen/BtnLongPress.h"
#include "screen/DisplayHelpers.h"
#include "screen/FPS.h"
#include "screen/LanguageTexts.h"
#include "screen/ScreenTypes.h"
#include "screen/TextLinkProcess.h"

namespace {

// A reference with "component" yields that component of the named object, and one without it
// yields the object itself. Icon and Switch are declared further down than the components that
// point at them, so references have to be resolved after the children exist.
constexpr const char* kScreen = R"({
  "name": "Panel", "rect": true,
  "components": [
    {"type": "LoopListView2"},
    {"type": "ABaseLoopView", "enableIntervalDisplay": true, "displayCurve": {"keys": [[0, 0.1], [1, 0.02]]},
     "ControlSelfSize": true, "padding": [1, 2, 3, 4], "childSize": [80, 60]},
    {"type": "BtnLongPress", "pressDurationTime": 2.5},
    {"type": "ShowByLanguage", "languageId": 1, "showOnLaungeId": "English"},
    {"type": "ItemHeap", "xDistance": 12, "yDistance": -3},
    {"type": "FPS", "f_UpdateInterval": 1.0},
    {"type": "ToggleUtil", "toggle": {"ref": "Switch", "component": "Toggle"},
     "isOnShow": [{"ref": "Icon"}], "isOnHide": [{"ref": "Switch"}]},
    {"type": "ChangeImageColor", "images": [{"ref": "Icon", "component": "Image"}], "target": [1, 0, 0, 1]},
    {"type": "UIList", "list": [{"ref": "Icon"}, {"ref": "Switch"}]}
  ],
  "children": [
    {"name": "Icon", "rect": true, "components": [{"type": "Image"}]},
    {"name": "Switch", "rect": true, "components": [{"type": "Toggle"}]},
    {"name": "Rules", "rect": true,
     "components": [{"type": "RichTextLabel"}, {"type": "TextLinkProcess", "uiCamPath": "Cameras/UI"}]}
  ]
})";

class UiHelperTemplateTest : public EngineTest::RuntimeTest {
protected:
    // The types must be registered before a test parses or instantiates the template, which names
    // them by string.
    UiHelperTemplateTest() { Orvane::RegisterScreenTypes(); }
};

TEST_F(UiHelperTemplateTest, ScreensSetEveryKindOfField) {
    const auto document = Engine::TemplateDocument::Parse(kScreen, "panel");
    // An empty list means no complaints; comparing with it prints the messages on failure. The
    // check is fatal because the lines below use the components without testing for null.
    ASSERT_EQ(document->Validate(), std::vector<std::string>{});
    Engine::SceneObject* panel = Engine::Instantiate(*document);
    ASSERT_NE(panel, nullptr);

    auto* pacing = panel->GetComponent<ABaseLoopView>();
    EXPECT_TRUE(pacing->enableIntervalDisplay);
    // Time 1 is exactly the second key, so the result is its value and does not depend on how the
    // curve interpolates.
    EXPECT_FLOAT_EQ(pacing->displayCurve.Evaluate(1.0f), 0.02f);
    EXPECT_EQ(pacing->padding, Engine::Rect(1, 2, 3, 4));
    EXPECT_EQ(pacing->childSize, Engine::Vector2(80, 60));
    EXPECT_FLOAT_EQ(panel->GetComponent<BtnLongPress>()->pressDurationTime, 2.5f);
    // The template gives the enum value by its name, as a string.
    EXPECT_EQ(panel->GetComponent<ShowByLanguage>()->showOnLaungeId, Language::English);
    EXPECT_FLOAT_EQ(panel->GetComponent<ItemHeap>()->yDistance, -3.0f);
    EXPECT_FLOAT_EQ(panel->GetComponent<FPS>()->f_UpdateInterval, 1.0f);

    Engine::SceneObject* icon = panel->transform()->Find("Icon")->sceneObject();
    Engine::SceneObject* sw = panel->transform()->Find("Switch")->sceneObject();
    auto* toggle = panel->GetComponent<ToggleUtil>();
    // The toggle reference names a component and so resolves to the Toggle, while isOnShow holds
    // the Icon object itself.
    EXPECT_EQ(toggle->toggle.Get(), sw->GetComponent<Engine::Toggle>());
    ASSERT_EQ(toggle->isOnShow.size(), 1u);
    EXPECT_EQ(toggle->isOnShow[0].Get(), icon);
    EXPECT_EQ(panel->GetComponent<ChangeImageColor>()->images.at(0).Get(), icon->GetComponent<Engine::Image>());
    // The index counts from 0, so 1 is Switch; the list was filled with objects, but GetItem hands
    // back the transform.
    EXPECT_EQ(panel->GetComponent<UIList>()->GetItem(1), sw->transform());
    EXPECT_EQ(panel->transform()->Find("Rules")->sceneObject()->GetComponent<TextLinkProcess>()->uiCamPath,
              "Cameras/UI");

    // The list view paces its items with the template's settings from init on.
    auto* view = panel->GetComponent<Engine::LoopListView2>();
    // With no items to show, the callback can return null. The interval becomes 0.1, the value of
    // the curve's first key, which proves that the view uses the ABaseLoopView sitting beside it
    // on the panel.
    view->InitListView(0, [](Engine::LoopListView2*, int) { return nullptr; });
    EXPECT_FLOAT_EQ(pacing->displayOnePerTime, 0.1f);
    view->SetListItemCount(2);
    // The callback still returns null, so the size comes from the item count and childSize and not
    // from real items. The padding rect (1, 2, 3, 4) enters as x plus x + width, 1 + 4, and as y
    // plus y + height, 2 + 6. Two items of 80 x 60 add 160 and 120, giving 165 x 128.
    EXPECT_EQ(panel->rectTransform()->sizeDelta(), Engine::Vector2(1 + 4 + 160, 2 + 6 + 120));
}

}  // namespace
