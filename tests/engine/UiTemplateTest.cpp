// Templates build UI components through the reflection registry under their usual names.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace Engine;

namespace {

// Describes a loading screen as JSON and checks that instantiating it yields components with the
// described settings. The text is parsed into a document, validated, and turned into an object
// tree, which the test then walks by path from the root. The template covers the forms a value can
// take: plain numbers, arrays for vectors, colours and rectangles, enum names or numbers, and
// references to other objects or their components. Paths in references and in Find calls start
// below the root, as in Bar/Fill.
constexpr const char* kScreen = R"({
  "name": "Loading", "rect": true,
  "components": [
    {"type": "Canvas", "sortingOrder": 4, "renderMode": "ScreenSpaceOverlay"},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [500, 400],
     "matchWidthOrHeight": 1},
    {"type": "GraphicRaycaster"},
    {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": true}
  ],
  "children": [
    {"name": "Bar", "rect": true,
     "components": [
       {"type": "RectTransform", "sizeDelta": [200, 20]},
       {"type": "Slider", "fillRect": {"ref": "Bar/Fill"}, "value": 7.5, "maxValue": 10}
     ],
     "children": [
       {"name": "Fill", "rect": true, "components": [{"type": "Image", "color": [0, 1, 0, 1], "raycastTarget": false,
                                                      "imageType": "Filled"}]}
     ]},
    {"name": "Label", "rect": true,
     "components": [{"type": "Text", "text": "75%", "fontSize": 24, "alignment": "MiddleCenter",
                     "horizontalOverflow": "Overflow", "fontStyle": "Bold", "supportRichText": false}]},
    {"name": "Tip", "rect": true,
     "components": [{"type": "RichTextLabel", "text": "<link=\"a\">x</link>"}]},
    {"name": "Ok", "rect": true,
     "components": [{"type": "Image"}, {"type": "Button", "interactable": false, "targetGraphic": {"ref": "Ok", "component": "Image"}},
                    {"type": "EventTrigger", "triggers": [{"eventID": "PointerDown"}, {"eventID": 3}]}]},
    {"name": "Check", "rect": true, "components": [{"type": "Toggle", "isOn": false}, {"type": "RawImage", "uvRect": [0, 0, 0.5, 0.5]}]}
  ]
})";

// The fixture supplies the 1000 x 800 screen that the canvas scaler's result depends on.
class UiTemplateTest : public UiTest::UiFixture {};

TEST_F(UiTemplateTest, LoadingScreenTemplateBuildsItsComponents) {
    auto doc = TemplateDocument::Parse(kScreen, "loading");
    // Validation returns a list of problems, so comparing it with an empty list prints them when
    // the test fails.
    EXPECT_EQ(doc->Validate(), std::vector<std::string>{});
    SceneObject* root = Instantiate(*doc);
    ASSERT_NE(root, nullptr);
    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder(), 4);
    // The screen is twice the 500 x 400 reference in both directions, and matchWidthOrHeight 1
    // selects the height.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);  // 800 high over a 400 reference
    EXPECT_EQ(root->GetComponent<CanvasGroup>()->alpha, 0.5f);

    auto* slider = root->transform()->Find("Bar")->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 7.5f);  // set before maxValue: clamped once the range is known
    // The slider refers to Bar/Fill, a child listed after the slider itself, so the reference has
    // to be resolved even though its target comes later in the text.
    ASSERT_NE(slider->fillRect(), nullptr);
    // The fill's right anchor follows the value's share of the range: 7.5 of 10 is 0.75. The
    // vertical anchor stays at the full height.
    EXPECT_EQ(slider->fillRect()->anchorMax(), Vector2(0.75f, 1.0f));
    auto* fill = root->transform()->Find("Bar/Fill")->GetComponent<Image>();
    EXPECT_FALSE(fill->raycastTarget());
    EXPECT_EQ(fill->type, Image::Type::Filled);

    auto* label = root->transform()->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "75%");
    EXPECT_EQ(label->fontSize, 24);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->horizontalOverflow, HorizontalWrapMode::Overflow);
    EXPECT_EQ(label->fontStyle, FontStyle::Bold);
    EXPECT_FALSE(label->supportRichText);
    // The template does not set this flag for Tip, so the value comes from RichTextLabel itself,
    // whereas Label turns it off explicitly.
    EXPECT_TRUE(root->transform()->Find("Tip")->GetComponent<RichTextLabel>()->supportRichText);

    SceneObject* ok = root->transform()->Find("Ok")->sceneObject();
    EXPECT_FALSE(ok->GetComponent<Button>()->interactable());
    // The reference names a component as well as an object, so it must yield the Image on Ok and
    // not the object.
    EXPECT_EQ(ok->GetComponent<Button>()->targetGraphic(), ok->GetComponent<Image>());
    const auto& triggers = ok->GetComponent<EventTrigger>()->triggers;
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0].eventID, EventTriggerType::PointerDown);
    // The second trigger gives its event as the number 3 and the first as a name; both forms must
    // end up as enum values.
    EXPECT_EQ(triggers[1].eventID, EventTriggerType::PointerUp);
    // The template gives no callback, yet each trigger needs one ready so that listeners can be
    // added after instantiation.
    EXPECT_NE(triggers[1].callback, nullptr);

    SceneObject* check = root->transform()->Find("Check")->sceneObject();
    EXPECT_FALSE(check->GetComponent<Toggle>()->isOn());
    EXPECT_EQ(check->GetComponent<RawImage>()->uvRect, Rect(0, 0, 0.5f, 0.5f));
}

}  // namespace
