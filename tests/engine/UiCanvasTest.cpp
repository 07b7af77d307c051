// Canvas scaler factors, root canvas layout, canvas group combination, slider values.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Slider.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

// Checks how a canvas gets its scale, which canvases are fitted to the screen, how group settings
// combine along the parent chain and how a slider limits its value. The scaler table works on bare
// CanvasScaler objects, while the fixture tests build a small hierarchy and read back rects,
// scales and state. The screen size is held in runtime.device(), so a test that resizes it writes
// there first and then steps a frame before it checks the existing canvases.
struct ScalerCase {
    float w, h, refW, refH, match;
    CanvasScaler::ScreenMatchMode mode;
    float expected;
};

TEST(UiCanvasScalerTest, ScaleWithScreenSizeFactors) {
    using M = CanvasScaler::ScreenMatchMode;
    // Two ratios drive each row, screen width over reference width and height over reference
    // height. The match weight m blends them as wr^(1-m) * hr^m: 1080x2400 on 1080x1920 has ratios
    // 1 and 1.25, so m = 0.5 gives sqrt(1.25) = 1.118. For 1920x1080 at m = 0.25 it is (16/9)^0.75
    // * (9/16)^0.25 = (16/9)^0.5. Expand takes the smaller ratio, Shrink the larger, and both
    // leave the weight out.
    const ScalerCase cases[] = {
        {1080, 2400, 1080, 1920, 0.0f, M::MatchWidthOrHeight, 1.0f},
        {1080, 2400, 1080, 1920, 1.0f, M::MatchWidthOrHeight, 1.25f},
        {1080, 2400, 1080, 1920, 0.5f, M::MatchWidthOrHeight, std::sqrt(1.25f)},  // logarithmic, not 1.125
        {2160, 3840, 1080, 1920, 0.7f, M::MatchWidthOrHeight, 2.0f},
        {1920, 1080, 1080, 1920, 0.5f, M::MatchWidthOrHeight, 1.0f},  // 16/9 x 9/16
        {1920, 1080, 1080, 1920, 0.25f, M::MatchWidthOrHeight, std::pow(16.0f / 9.0f, 0.5f)},
        {800, 600, 1600, 1200, 0.3f, M::MatchWidthOrHeight, 0.5f},
        {1080, 2400, 1080, 1920, 2.0f, M::MatchWidthOrHeight, 1.25f},  // weight clamped to 1
        {1920, 1080, 1080, 1920, 0.0f, M::Expand, 0.5625f},
        {1920, 1080, 1080, 1920, 0.0f, M::Shrink, 16.0f / 9.0f},
    };
    for (const ScalerCase& c : cases) {
        // A new scaler for each row keeps settings of one case from leaking into the next.
        CanvasScaler scaler;
        scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = Vector2(c.refW, c.refH);
        scaler.matchWidthOrHeight = c.match;
        scaler.screenMatchMode = c.mode;
        // The tolerance absorbs the rounding of the power functions. The message prints the sizes
        // and the weight but not the mode, so tell Expand and Shrink rows apart by their expected
        // value.
        EXPECT_NEAR(scaler.ComputeScaleFactor(Vector2(c.w, c.h)), c.expected, 1e-5f)
            << c.w << "x" << c.h << " ref " << c.refW << "x" << c.refH << " match " << c.match;
    }
    CanvasScaler constant;
    // The scale mode is left at its default, which hands back scaleFactor whatever the screen
    // size, so an exact comparison holds.
    constant.scaleFactor = 2.0f;
    EXPECT_EQ(constant.ComputeScaleFactor(Vector2(1080, 2400)), 2.0f);
    CanvasScaler physical;
    physical.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_FLOAT_EQ(physical.ComputeScaleFactor(Vector2(1080, 2400)), 96.0f / 72.0f);  // no device: 96 dpi
}

class UiCanvasTest : public UiFixture {};

TEST_F(UiCanvasTest, RootCanvasCoversTheScreenAtTheScaleFactor) {
    // The screen size is set before the canvas exists, because the first group of checks runs
    // without a frame in between.
    runtime.device().screenWidth = 1080;
    runtime.device().screenHeight = 2400;
    SceneObject* root = SceneObject::Create("Canvas", SceneObject::TransformKind::Rect);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1080, 1920);
    scaler->matchWidthOrHeight = 1.0f;
    auto* canvas = root->AddComponent<Canvas>();
    RectTransform* rt = root->rectTransform();
    // Weight 1 uses the height alone: 2400 / 1920 = 1.25. The rect is the screen divided by that
    // factor, 1080 / 1.25 = 864 wide and 2400 / 1.25 = 1920 high, and the local scale brings it
    // back to full pixels.
    EXPECT_EQ(rt->rect().width, 864.0f);
    EXPECT_EQ(rt->rect().height, 1920.0f);
    EXPECT_EQ(rt->localScale(), Vector3(1.25f, 1.25f, 1.25f));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.25f);
    // Corner 0 is the bottom left and corner 2 the top right, so these two together prove that the
    // scaled rect spans the whole screen from the origin.
    const auto corners = rt->GetWorldCorners();
    EXPECT_EQ(corners[0], Vector3(0, 0, 0));
    EXPECT_EQ(corners[2], Vector3(1080, 2400, 0));

    // A screen change is picked up in the next frame.
    runtime.device().screenWidth = 2400;
    runtime.device().screenHeight = 1080;
    // Weight 0 switches to the width ratio, 2400 / 1080 = 2.22. The height follows from the
    // division: 1080 / 2.22 = 486 units, which scale back to 1080 pixels.
    scaler->matchWidthOrHeight = 0.0f;
    runtime.Step(0.016f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2400.0f / 1080.0f);
    EXPECT_EQ(rt->GetWorldCorners()[2], Vector3(2400, 1080, 0));

    // A nested canvas is laid out by its parent, not over the screen.
    SceneObject* nested = UiTest::MakeCanvas("Nested", 3, root);
    EXPECT_FALSE(nested->GetComponent<Canvas>()->isRootCanvas());
    EXPECT_EQ(nested->GetComponent<Canvas>()->rootCanvas(), canvas);
    // The root's scale already reaches the nested canvas through the hierarchy; a factor of its
    // own would scale its content twice.
    EXPECT_EQ(nested->rectTransform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(UiCanvasTest, EveryFrameFitsTheCanvasesThatAreRootsNow) {
    // Canvases become and stop being root canvases by activation, enabling, re-parenting and
    // destruction; each frame fits exactly the enabled root canvases of that moment.
    SceneObject* a = UiTest::MakeCanvas("A");
    SceneObject* b = UiTest::MakeCanvas("B");
    SceneObject* holder = SceneObject::Create("holder");  // no canvas: b stays a root below it
    SceneObject* c = UiTest::MakeCanvas("C");
    // These canvases have no scaler and a scale of 1, so the rect width in units equals the screen
    // width in pixels and shows which frame last fitted the canvas.
    auto width = [](SceneObject* o) { return o->rectTransform()->rect().width; };
    auto frameAt = [&](int w) {
        runtime.device().screenWidth = w;
        runtime.Step(0.016f);
    };

    b->transform()->SetParent(holder->transform());
    c->SetActive(false);
    frameAt(500);
    EXPECT_EQ(width(a), 500.0f);
    EXPECT_EQ(width(b), 500.0f);
    EXPECT_EQ(width(c), 1000.0f);  // inactive: left alone

    c->SetActive(true);  // fitted when enabled, then every frame
    EXPECT_EQ(width(c), 500.0f);
    // Switching the canvas off does not reset its rect, so a keeps the 500 of the last frame that
    // fitted it.
    a->GetComponent<Canvas>()->SetEnabled(false);
    b->transform()->SetParent(c->transform(), false);  // nested now: laid out by c
    frameAt(600);
    EXPECT_EQ(width(a), 500.0f);
    EXPECT_EQ(width(c), 600.0f);
    EXPECT_FALSE(b->GetComponent<Canvas>()->isRootCanvas());

    // a is enabled again first, so that the destruction below meets a canvas that takes part in
    // the fitting and not one that has already left it.
    a->GetComponent<Canvas>()->SetEnabled(true);
    // A disabled canvas no longer counts as the parent canvas of what lies below it. c therefore
    // keeps its 600 while b, still its child, is fitted to the screen.
    c->GetComponent<Canvas>()->SetEnabled(false);  // b is a root again
    // The Ref watches the object without keeping it alive, and reads null once the destruction has
    // been carried out.
    Engine::Ref<SceneObject> gone(a);
    Engine::Destroy(a);
    frameAt(700);
    EXPECT_EQ(width(b), 700.0f);
    EXPECT_EQ(width(c), 600.0f);
    EXPECT_EQ(gone.Get(), nullptr);
    frameAt(800);  // the freed canvas is no longer on the list
    EXPECT_EQ(width(b), 800.0f);
}

TEST_F(UiCanvasTest, CanvasGroupsCombineDownTheTree) {
    SceneObject* canvas = UiTest::MakeCanvas("Canvas");
    SceneObject* outer = UiTest::MakeRect("Outer", canvas, 0, 0, 10, 10);
    SceneObject* inner = UiTest::MakeRect("Inner", outer, 0, 0, 10, 10);
    SceneObject* leaf = UiTest::MakeRect("Leaf", inner, 0, 0, 10, 10);
    // The leaf has no group itself; its state comes only from the groups on its ancestors. Each
    // group switches off a different flag, so the result shows that both were visited.
    auto* g1 = outer->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    g1->interactable = false;
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g2->alpha = 0.5f;
    g2->blocksRaycasts = false;
    GroupState s = CombinedGroupState(*leaf);
    // Alphas multiply, 0.5 * 0.5 = 0.25, while a flag is true only if every group on the way
    // agrees.
    EXPECT_FLOAT_EQ(s.alpha, 0.25f);
    EXPECT_FALSE(s.interactable);
    EXPECT_FALSE(s.blocksRaycasts);
    // The walk up stops after this group, which still counts itself: alpha is its own 0.5, and the
    // false interactable of the outer group is not reached.
    g2->ignoreParentGroups = true;
    s = CombinedGroupState(*leaf);
    EXPECT_FLOAT_EQ(s.alpha, 0.5f);
    EXPECT_TRUE(s.interactable);
    // With the parent groups back in play, the outer group's false would show again if a disabled
    // group were still counted.
    g1->SetEnabled(false);
    g2->ignoreParentGroups = false;
    EXPECT_TRUE(CombinedGroupState(*leaf).interactable);
}

TEST_F(UiCanvasTest, SliderKeepsItsValueInRangeAndSizesTheFill) {
    SceneObject* canvas = UiTest::MakeCanvas("Canvas");
    SceneObject* sliderObject = UiTest::MakeRect("Slider", canvas, 0, 0, 200, 20);
    SceneObject* fillArea = UiTest::MakeRect("Fill Area", sliderObject, 0, 0, 200, 20);
    SceneObject* fill = SceneObject::Create("Fill", fillArea->transform(), SceneObject::TransformKind::Rect);
    fill->AddComponent<Image>();
    // A zero size delta leaves the width of the fill to its anchors alone, so the fill measures
    // exactly the slider's share of the fill area.
    fill->rectTransform()->SetSizeDelta(Vector2(0, 0));
    auto* slider = sliderObject->AddComponent<Slider>();
    slider->SetFillRect(fill->rectTransform());
    std::vector<float> changes;
    slider->onValueChanged().AddListener([&](float v) { changes.push_back(v); });

    struct Case {
        float set;
        float expected;
    };
    // The order of the cases matters. NAN comes straight after -2, when the value is already 0, so
    // mapping it to 0 changes nothing and five calls raise four events.
    for (const Case c : {Case{0.75f, 0.75f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f}, Case{NAN, 0.0f}, Case{0.25f, 0.25f}}) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{0.75f, 1.0f, 0.0f, 0.25f}));  // no event without a change
    // The right anchor carries the normalized value: 0.25 of the 200 wide fill area is 50.
    EXPECT_EQ(fill->rectTransform()->anchorMax(), Vector2(0.25f, 1.0f));
    EXPECT_FLOAT_EQ(fill->rectTransform()->rect().width, 50.0f);

    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    // 6.6 rounds to 7 in whole-number mode, and 7 in the range 0..10 is 0.7 normalized.
    slider->SetValue(6.6f);
    EXPECT_EQ(slider->value(), 7.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);
    slider->SetMaxValue(5.0f);  // shrinking the range pulls the value in
    EXPECT_EQ(slider->value(), 5.0f);

    // Pressing on the slider sets the value from the pointer position.
    Mouse(50, 10, true);
    Mouse(50, 10, false);
    // The press at x = 50 on the 200 wide slider gives 0.25 * 5 = 1.25 before rounding.
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);  // a quarter of 0..5, rounded to a whole number
}

}  // namespace
