// The self-driven safe panels with their black bars, the orientation switch of that family,
// and the two small helpers (iPhone X insets, the oversized background).
#include <gtest/gtest.h>

#include <string>

#include "ScreenTestSupport.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasScaler.h"
#include "screen/AutoSetAnchorPosForIphonex.h"
#include "screen/FullScreenHelper.h"
#include "screen/SafeArea.h"
#include "screen/ScreenBlack.h"
#include "screen/ScreenResolutionRatio.h"

namespace ScreenTest {
namespace {

using Engine::ScreenOrientation;
using Orvane::SafeArea;
using Orvane::ScreenBlack;

constexpr float kEps = 1e-4f;
// One Step of this length is expected to run a fixed step, as the tests read the panel's rectangle
// straight after it.
constexpr float kFixedStep = 0.02f;

void ExpectVec(const Vector2& actual, const Vector2& expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << label;
    EXPECT_NEAR(actual.y, expected.y, kEps) << label;
}

class SafeAreaTest : public ScreenFixture {
protected:
    /// A SafeArea filling the canvas (its rectangle offset so that zeroing shows).
    SafeArea* MakeSafeArea(bool island) {
        SceneObject* o = SceneObject::Create("Safe", Canvas()->transform(), SceneObject::TransformKind::Rect);
        o->rectTransform()->SetSizeDelta({7, 9});
        o->rectTransform()->SetAnchoredPosition({3, 4});
        // Inactive while it is set up, so the component first goes live with island and the land
        // flag already in place.
        o->SetActive(false);
        auto* area = o->AddComponent<SafeArea>();
        area->island = island;
        if (island) area->SetLand(true);
        o->SetActive(true);
        return area;
    }

    ScreenBlack* MakeBlack() {
        SceneObject* o = SceneObject::Create("ScreenBlack", Canvas()->transform(), SceneObject::TransformKind::Rect);
        auto* black = o->AddComponent<ScreenBlack>();
        auto bar = [&](const char* name) {
            SceneObject* b = SceneObject::Create(name, o->transform(), SceneObject::TransformKind::Rect);
            // The odd start size shows which axis a bar was resized on: a side bar must keep its
            // height of 13, a top or bottom bar its width of 11.
            b->rectTransform()->SetSizeDelta({11, 13});
            return Engine::Ref<Engine::RectTransform>(b->rectTransform());
        };
        black->left = bar("left");
        black->right = bar("right");
        black->top = bar("top");
        black->bottom = bar("bottom");
        return black;
    }
};

// Every case boots its own device, so the panel and its rectangle are made and fetched anew each
// time. The expected anchors are fractions of the screen, so one tolerance fits all the sizes.
TEST_F(SafeAreaTest, CheckLogicAnchorsInsideTheLimitsOnEachFixedStep) {
    struct Case {
        const char* device;
        bool turnToLandscape;
        bool island;
        Vector2 min, max;
    };
    // The safe width over the screen width. The missing 80 px of 3040 are cut from both ends, not
    // just one, which gives anchors of about 0.0263 and 0.9737.
    const float f = 2960.0f / 3040.0f;
    // Outside the limits, the inset at each end is half of one minus the smaller ratio over the
    // larger: 1080x2700 gives (1 - 2.222 / 2.5) / 2 = 0.0556, and 1080x1200 gives (1 - 1.111 /
    // 1.333) / 2 = 0.0833. For android-phone the whole sum of 144 px comes off each end, 144 /
    // 2400 = 0.06, so the panel stays centred even though the two unsafe strips differ.
    const Case cases[] = {
        // Landscape within 4:3 .. 20:9 (a 2960 x 1440 safe area, ratio 2.056).
        {"android-wide", true, false, {1 - f, 0}, {f, 1}},
        // Landscape wider than 20:9: (1 - (2400 / 1080) / (3200 / 1080)) / 2 = 0.125 at the sides.
        {"3200x1080", false, false, {0.125f, 0}, {0.875f, 1}},
        // Landscape squarer than 4:3: (1 - 1.25 / (4 / 3)) / 2 = 0.03125 at top and bottom.
        {"1280x1024", false, false, {0, 0.03125f}, {1, 0.96875f}},
        // Portrait within range: the unsafe height (96 + 48 of 2400) off both ends.
        {"android-phone", false, true, {0, 0.06f}, {1, 0.94f}},
        // Portrait taller than 20:9: (1 - (2400 / 1080) / 2.5) / 2 off both ends.
        {"1080x2700", false, true, {0, (1 - (2400.0f / 1080.0f) / 2.5f) / 2}, {1, 1 - (1 - (2400.0f / 1080.0f) / 2.5f) / 2}},
        // Portrait squarer than 4:3 (height / width below 1024 / 768): cut at the sides.
        {"1080x1200", false, true, {(1 - (1200.0f / 1080.0f) / (1024.0f / 768.0f)) / 2, 0},
         {1 - (1 - (1200.0f / 1080.0f) / (1024.0f / 768.0f)) / 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Boot(c.device);
        // Turned before the panel exists, so its first fixed step already sees the landscape
        // sizes.
        if (c.turnToLandscape) Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        SafeArea* area = MakeSafeArea(c.island);
        runtime->Step(kFixedStep);
        // The test never sets this reference; the component has to fill it by itself by the end of
        // the first step.
        Engine::RectTransform* rect = area->rect.Get();
        ASSERT_NE(rect, nullptr);
        ExpectVec(rect->anchorMin(), c.min, "anchorMin");
        ExpectVec(rect->anchorMax(), c.max, "anchorMax");
        // Size delta and offset both at zero mean the rectangle lies exactly on its anchors, with
        // nothing left of the 7 x 9 size and the (3, 4) position it was made with.
        ExpectVec(rect->sizeDelta(), {0, 0}, "sizeDelta");
        ExpectVec(rect->offsetMin(), {0, 0}, "offsetMin");
        // The next fixed step applies it again.
        rect->SetAnchorMin({0.5f, 0.5f});
        runtime->Step(kFixedStep);
        ExpectVec(rect->anchorMin(), c.min, "again");
    }
}

TEST_F(SafeAreaTest, ScreenBlackCoversTheGapAroundThePanel) {
    Boot("android-wide");
    Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    // The gaps expected below are worked out from this width, so a failed turn stops the test
    // here.
    ASSERT_EQ(device().screenWidth, 3040);
    ScreenBlack* black = MakeBlack();
    // Nothing here hands the panel to the bars: the two components must find each other within the
    // frames stepped next.
    MakeSafeArea(false);
    runtime->StepFrames(2, kFixedStep);
    // The panel spans 2 x f - 1 of 3040 = 2880: 160 px of gap, 80 px a side.
    EXPECT_TRUE(black->left->sceneObject()->activeSelf());
    EXPECT_TRUE(black->right->sceneObject()->activeSelf());
    // Only the width changes, to half of the 160 px gap. The panel takes the full height, so there
    // is no gap above or below and those two bars are switched off.
    ExpectVec(black->left->sizeDelta(), {80, 13}, "left");
    ExpectVec(black->right->sizeDelta(), {80, 13}, "right");
    EXPECT_FALSE(black->top->sceneObject()->activeSelf());
    EXPECT_FALSE(black->bottom->sceneObject()->activeSelf());
    EXPECT_EQ(ScreenBlack::Instance(), black);

    // island: the height gap sizes the side bars, the width gap the top and bottom.
    SceneObject* panel = SceneObject::Create("Panel", Canvas()->transform(), SceneObject::TransformKind::Rect);
    // Against a 3040 x 1440 screen this leaves 40 px in both directions, so 20 px for each bar.
    panel->rectTransform()->SetSizeDelta({3000, 1400});
    black->SetRectInfo(panel->rectTransform(), true);
    ExpectVec(black->left->sizeDelta(), {20, 13}, "island left");
    ExpectVec(black->top->sizeDelta(), {11, 20}, "island top");
    // A bar switched off earlier comes back once its gap is no longer zero.
    EXPECT_TRUE(black->top->sceneObject()->activeSelf());
}

TEST_F(SafeAreaTest, ResolutionRatioSwitchesOrientationScalersAndLimits) {
    Boot("android-phone");
    SceneObject* o = SceneObject::Create("Ratio");
    // The lists have to be filled before the object goes live, because Start applies the landscape
    // setup to whatever they hold.
    o->SetActive(false);
    auto* ratio = o->AddComponent<Orvane::ScreenResolutionRatio>();
    auto* scaler = Canvas()->AddComponent<Engine::CanvasScaler>();
    SafeArea* area = MakeSafeArea(true);
    ratio->canvasScalers.emplace_back(scaler);
    ratio->canvasScalers.emplace_back(nullptr);  // unset entries are skipped
    ratio->safeAreas.emplace_back(area);
    o->SetActive(true);
    runtime->Step(kFixedStep);  // Start: landscape

    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::LandscapeLeft);
    // The phone is 1080 x 2400 upright, so the turn swaps the sizes and the width becomes 2400.
    EXPECT_EQ(device().screenWidth, 2400);
    EXPECT_FALSE(Engine::Screen::autorotateToPortrait());
    EXPECT_FALSE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeLeft());
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeRight());
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::DeviceProfile::NeverSleep);
    // The scaler follows the 1080 side in both layouts: match 1 (height) with 1920 x 1080 here,
    // match 0 (width) with 1080 x 1920 after ShuPing.
    EXPECT_EQ(scaler->referenceResolution, Vector2(1920, 1080));
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
    // The panel's limits turn with the screen: 2400 is the largest width in landscape and the
    // largest height in portrait.
    EXPECT_EQ(area->Max_Screen_Width, 2400);
    EXPECT_EQ(area->Min_Screen_Hight, 768);
    EXPECT_EQ(ratio->height, 1080);
    EXPECT_EQ(ratio->width, 1920);

    // No frame is stepped after this call, so the orientation, the scaler and the panel limits
    // must all have changed by the time it returns.
    ratio->ShuPing();
    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(device().screenWidth, 1080);
    EXPECT_TRUE(Engine::Screen::autorotateToPortrait());
    EXPECT_TRUE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_FALSE(Engine::Screen::autorotateToLandscapeLeft());
    EXPECT_EQ(scaler->referenceResolution, Vector2(1080, 1920));
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.0f);
    EXPECT_EQ(area->Max_Screen_Width, 1080);
    EXPECT_EQ(area->Max_Screen_Hight, 2400);
    EXPECT_EQ(ratio->height, 1920);
    EXPECT_EQ(ratio->width, 1080);

    ratio->OpenAutoRoation();
    // orientation() is the setting and shownOrientation() what the screen displays: opening
    // auto-rotation changes the first and leaves the picture upright.
    EXPECT_EQ(Engine::Screen::orientation(), ScreenOrientation::AutoRotation);
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeRight());
    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::Portrait);
    // Closing pins the setting to portrait again and withdraws landscape, but upside-down portrait
    // stays allowed.
    ratio->CloseAutoRoation();
    EXPECT_EQ(Engine::Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_FALSE(Engine::Screen::autorotateToLandscapeRight());
    EXPECT_TRUE(Engine::Screen::autorotateToPortraitUpsideDown());
}

TEST_F(SafeAreaTest, IphonexInsetsOnlyOnThatScreen) {
    struct Case {
        const char* device;
        bool landscape;
        bool withCanvas;
        Vector2 offsetMin, offsetMax;
    };
    const float R = 1920.0f;
    // 1920 / 1125 x 132 = 225.28, the inset expected at the left and right in landscape.
    const float k = R / 1125.0f * 132.0f;
    // The offsets of a rectangle still at 100 x 100 and centred on its anchor, which is how a new
    // one starts out.
    const Vector2 untouchedMin{-50, -50}, untouchedMax{50, 50};
    // In portrait the top and bottom both move in by 1920 x 0.054187194, about 104.04; a negative
    // offsetMax pulls the top edge down. In landscape the bottom rises by 1920 x 0.056 = 107.52
    // and the top stays at 0.
    const Case cases[] = {
        {"iphone-x", false, true, {0, R * 0.054187194f}, {0, -R * 0.054187194f}},
        {"iphone-x", true, true, {k, R * 0.056f}, {-k, 0}},
        {"1080x1920", false, true, untouchedMin, untouchedMax},
        {"iphone", false, true, untouchedMin, untouchedMax},
        {"iphone-x", false, false, untouchedMin, untouchedMax},  // logged, left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.landscape ? " landscape" : ""));
        Boot(c.device);
        if (c.landscape) Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        Canvas()->AddComponent<Engine::CanvasScaler>()->referenceResolution = {1080, R};
        SceneObject* o = SceneObject::Create("Top", Canvas()->transform(), SceneObject::TransformKind::Rect);
        // The insets are applied on activation, with no frame stepped, so the canvas must be
        // assigned while the object is still inactive.
        o->SetActive(false);
        auto* inset = o->AddComponent<Orvane::AutoSetAnchorPosForIphonex>();
        if (c.withCanvas) inset->mCanvas = Canvas()->GetComponent<Engine::Canvas>();
        o->SetActive(true);
        ExpectVec(o->rectTransform()->offsetMin(), c.offsetMin, "offsetMin");
        ExpectVec(o->rectTransform()->offsetMax(), c.offsetMax, "offsetMax");
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, "AutoSetAnchorPosForIphonex"), c.withCanvas ? 0u : 1u);
        // Emptied so that the next case counts only its own errors.
        log->Clear();
    }
}

TEST_F(SafeAreaTest, FullScreenHelperFollowsTheScreenOnlyWhenAskedTo) {
    Boot("android-phone");
    SceneObject* o = SceneObject::Create("Background", Canvas()->transform(), SceneObject::TransformKind::Rect);
    auto* helper = o->AddComponent<Orvane::FullScreenHelper>();
    // Adding the component is enough to fill the reference and set the size; no step has run yet.
    EXPECT_EQ(helper->rt.Get(), o->rectTransform());
    // 1.2 times the screen on each axis: 1080 x 1.2 = 1296 and 2400 x 1.2 = 2880.
    ExpectVec(o->rectTransform()->sizeDelta(), {1296, 2880}, "created");
    ExpectVec(o->rectTransform()->anchorMin(), {0.5f, 0.5f}, "anchorMin");
    ExpectVec(o->rectTransform()->anchorMax(), {0.5f, 0.5f}, "anchorMax");
    Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    runtime->Step(kFixedStep);
    // With isActiveInUpdate at its default the size from creation stays, even though the screen
    // has turned; once it is set, the next step swaps the two numbers.
    ExpectVec(o->rectTransform()->sizeDelta(), {1296, 2880}, "not following");
    helper->isActiveInUpdate = true;
    runtime->Step(kFixedStep);
    ExpectVec(o->rectTransform()->sizeDelta(), {2880, 1296}, "following");
}

}  // namespace
}  // namespace ScreenTest
