// The common mask on device profiles: the design-range and notch cuts, the bars with their
// rounding, orientation switching with the rotation permissions, the panel registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "engine/platform/Application.h"

namespace ScreenTest {
namespace {

using Engine::Rect;
using Engine::ScreenOrientation;
using Orvane::SafeAreaRect;
using Orvane::ScreenAdapter;

constexpr float kAdapterEps = 1e-5f;

struct BarLayout {
    bool shown;
    Vector2 size;
    Engine::Vector3 position;
};

void ExpectBar(const Engine::Ref<Engine::RectTransform>& bar, const BarLayout& want, const std::string& label) {
    ASSERT_TRUE(bar) << label;
    EXPECT_EQ(bar->sceneObject()->activeSelf(), want.shown) << label;
    if (!want.shown) return;
    EXPECT_NEAR(bar->sizeDelta().x, want.size.x, 1e-3f) << label;
    EXPECT_NEAR(bar->sizeDelta().y, want.size.y, 1e-3f) << label;
    EXPECT_NEAR(bar->localPosition().x, want.position.x, 1e-3f) << label;
    EXPECT_NEAR(bar->localPosition().y, want.position.y, 1e-3f) << label;
}

class ScreenAdapterTest : public ScreenFixture {};

TEST_F(ScreenAdapterTest, AreasAndBarsFollowTheScreenShape) {
    struct Case {
        const char* device;
        float x, y, notch;  // MaskArea's cuts and ShowArea's long-side cut
        BarLayout left, right, bottom, top;
    };
    const BarLayout hidden{false, {}, {}};
    const Case cases[] = {
        // 2400 - 1080 x 20/9 is not above 2: no cut, no bar.
        {"2400x1080", 0, 0, 0, hidden, hidden, hidden, hidden},
        // Wider than 20:9: 80 px at both ends of the long side.
        {"2560x1080", 0.03125f, 0, 0.03125f, {true, {80, 1080}, {-1280, 0, 0}}, {true, {80, 1080}, {1280, 0, 0}},
         hidden, hidden},
        {"2048x1536", 0, 0, 0, hidden, hidden, hidden, hidden},
        {"1440x1080", 0, 0, 0, hidden, hidden, hidden, hidden},
        // Squarer than 4:3: (1024 - 960) / 2 = 32 px at both ends of the short side.
        {"1280x1024", 0, 0.03125f, 0, hidden, hidden, {true, {1280, 32}, {0, -512, 0}}, {true, {1280, 32}, {0, 512, 0}}},
        // Odd sides: the side and bottom positions round up, the top sits at exactly H / 2;
        // band heights round up.
        {"1001x801", 0, (801.0f - 1001.0f / 1.3333334f) * 0.5f / 801.0f, 0, hidden, hidden,
         {true, {1001, 26}, {0, -401, 0}}, {true, {1001, 26}, {0, 400.5f, 0}}},
        // A notch of 100 px on the left of 2500 x 1080: the design cut is 50 px a side, the
        // cut-out inset 100 px on both sides (ShowArea only).
        {"android-notch", 0.02f, 0, 0.04f, {true, {50, 1080}, {-1250, 0, 0}}, {true, {50, 1080}, {1250, 0, 0}},
         hidden, hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Boot(c.device);
        ScreenAdapter* adapter = MakeAdapter();
        ScreenAdapter::Init();
        const ScreenAdapter::State& s = ScreenAdapter::state();
        EXPECT_TRUE(ScreenAdapter::IsLandscape());
        EXPECT_NEAR(s.MaskArea.x, c.x, kAdapterEps);
        EXPECT_NEAR(s.MaskArea.y, c.y, kAdapterEps);
        EXPECT_NEAR(s.MaskArea.width, 1 - c.x, kAdapterEps);
        EXPECT_NEAR(s.MaskArea.height, 1 - c.y, kAdapterEps);
        EXPECT_NEAR(s.ShowArea.x, c.notch, kAdapterEps);
        EXPECT_NEAR(s.ShowArea.y, c.y, kAdapterEps);
        EXPECT_NEAR(s.ShowArea.width, 1 - c.notch, kAdapterEps);
        EXPECT_NEAR(s.ShowArea.height, 1 - c.y, kAdapterEps);
        ExpectBar(adapter->left, c.left, "left");
        ExpectBar(adapter->right, c.right, "right");
        ExpectBar(adapter->bottom, c.bottom, "bottom");
        ExpectBar(adapter->top, c.top, "top");
    }
}

TEST_F(ScreenAdapterTest, TheNotchIsMaskedWhenTheGameOrTheLastPanelAsksForIt) {
    Boot("android-notch");
    ScreenAdapter* adapter = MakeAdapter();
    ScreenAdapter::Init();
    EXPECT_EQ(device().screenWidth, 2500);
    EXPECT_NEAR(ScreenAdapter::SafeWidth(), 2300.0f, 1e-2f);
    EXPECT_NEAR(ScreenAdapter::SafeHeight(), 1080.0f, 1e-2f);
    const Engine::Vector2 range = ScreenAdapter::GetLimitRange(ScreenAdapter::kMaxRate, ScreenAdapter::kMinRate);
    const Engine::Vector2 safe = ScreenAdapter::GetSafeLimitRange(ScreenAdapter::kMaxRate, ScreenAdapter::kMinRate);
    EXPECT_NEAR(range.x, 0.02f, kAdapterEps);
    EXPECT_NEAR(safe.x, 0.04f, kAdapterEps);
    EXPECT_NEAR(safe.y, 0.0f, kAdapterEps);

    // The game's wish counts once a panel is registered (with none the mask is MaskArea).
    ScreenAdapter::SetClipUnsafeAreaByGame(true);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 50.0f, 1e-3f);
    SafeAreaRect* panel = MakePanel("Panel", 1);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 100.0f, 1e-3f);
    EXPECT_NEAR(adapter->right->sizeDelta().x, 100.0f, 1e-3f);
    EXPECT_NEAR(adapter->right->localPosition().x, 1250.0f, 1e-3f);
    ScreenAdapter::SetClipUnsafeAreaByGame(false);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 50.0f, 1e-3f);
    panel->SetClipUnSafeArea(true);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 100.0f, 1e-3f);
    // The panel itself always keeps clear of the notch.
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0.04f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().x, 0.96f, kAdapterEps);
    panel->sceneObject()->SetActive(false);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 50.0f, 1e-3f);
}

TEST_F(ScreenAdapterTest, ASafeAreaAsLongAsTheScreenGivesNoNotch) {
    Boot("2560x1080");
    device().safeArea = {3, 0, 2560, 1080};  // shifted, but as long as the screen
    ScreenAdapter::Init();
    EXPECT_NEAR(ScreenAdapter::state().ShowArea.x, 0.03125f, kAdapterEps);
    EXPECT_NEAR(ScreenAdapter::SafeWidth(), 2400.0f, 1e-2f);
}

TEST_F(ScreenAdapterTest, OrientationSwitchesTurnTheScreenAndSetThePermissions) {
    Boot("2560x1080");
    ScreenAdapter* adapter = MakeAdapter();
    ScreenAdapter::Init();
    EXPECT_EQ(Engine::Screen::orientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(Engine::Screen::autorotateToPortrait());
    EXPECT_FALSE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeLeft());
    EXPECT_TRUE(Engine::Screen::autorotateToLandscapeRight());

    // Landscape right after landscape left is no switch at all.
    Engine::Screen::SetAutorotateToPortraitUpsideDown(true);
    ScreenAdapter::SetOrientation(4);
    EXPECT_TRUE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::LandscapeLeft);
    Engine::Screen::SetAutorotateToPortraitUpsideDown(false);

    // Portrait: the screen turns, the bars move to the short ends of the long side.
    ScreenAdapter::SetOrientation(1);
    EXPECT_FALSE(ScreenAdapter::IsLandscape());
    EXPECT_EQ(Engine::Screen::shownOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(device().screenWidth, 1080);
    EXPECT_EQ(device().screenHeight, 2560);
    EXPECT_TRUE(Engine::Screen::autorotateToPortrait());
    EXPECT_FALSE(Engine::Screen::autorotateToPortraitUpsideDown());
    EXPECT_FALSE(Engine::Screen::autorotateToLandscapeLeft());
    EXPECT_FALSE(Engine::Screen::autorotateToLandscapeRight());
    ExpectBar(adapter->left, {false, {}, {}}, "left");
    ExpectBar(adapter->right, {false, {}, {}}, "right");
    ExpectBar(adapter->bottom, {true, {1080, 80}, {0, -1280, 0}}, "bottom");
    ExpectBar(adapter->top, {true, {1080, 80}, {0, 1280, 0}}, "top");

    // And back; the measured sides stay those of Init.
    ScreenAdapter::SetOrientation(3);
    EXPECT_EQ(device().screenWidth, 2560);
    EXPECT_EQ(ScreenAdapter::state().m_InitMax, 2560);
    ExpectBar(adapter->left, {true, {80, 1080}, {-1280, 0, 0}}, "left again");
    ExpectBar(adapter->top, {false, {}, {}}, "top again");

    const auto errors = log->Count(Engine::LogLevel::Error);
    ScreenAdapter::SetOrientation(7);
    EXPECT_TRUE(ScreenAdapter::IsLandscape());
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "7 is not an orientation"), 1u);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error), errors + 1);
}

TEST_F(ScreenAdapterTest, PortraitPhoneTurnsToLandscapeOnInit) {
    Boot("android-notch");  // starts in portrait, 1080 x 2500 with the notch on top
    ASSERT_EQ(device().screenWidth, 1080);
    MakeAdapter();
    SafeAreaRect* panel = MakePanel("Panel", 0);  // registered before Init
    EXPECT_EQ(panel->rectTransform()->anchorMin(), Vector2(0, 0));
    ScreenAdapter::Init();
    EXPECT_EQ(ScreenAdapter::state().m_InitMax, 2500);
    EXPECT_EQ(ScreenAdapter::state().m_InitMin, 1080);
    EXPECT_EQ(device().screenWidth, 2500);
    // Init re-applies the panels that were registered before it built the areas.
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0.04f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().x, 0.96f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().y, 1.0f, kAdapterEps);
    // In portrait the cuts trade axes.
    ScreenAdapter::SetOrientation(1);
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0.0f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMin().y, 0.04f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().y, 0.96f, kAdapterEps);
}

TEST_F(ScreenAdapterTest, PanelsRegisterByOrderAndTheLastDecidesTheMask) {
    Boot("android-notch");
    ScreenAdapter* adapter = MakeAdapter();
    ScreenAdapter::Init();
    SafeAreaRect* one = MakePanel("One", 1);
    SafeAreaRect* three = MakePanel("Three", 3, true);
    SafeAreaRect* two = MakePanel("Two", 2);
    auto orders = [] {
        std::vector<int> out;
        for (const auto& p : ScreenAdapter::state().safeUI) out.push_back(p->order);
        return out;
    };
    EXPECT_EQ(orders(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ScreenAdapter::state().lastTick.Get(), three);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 100.0f, 1e-3f);  // three masks the notch

    // Equal orders: before the equal ones when a smaller one exists, else after the first.
    SafeAreaRect* twoB = MakePanel("TwoB", 2);
    EXPECT_EQ(ScreenAdapter::state().safeUI[1].Get(), twoB);
    SafeAreaRect* zero = MakePanel("Zero", 0);
    SafeAreaRect* zeroB = MakePanel("ZeroB", 0);
    EXPECT_EQ(ScreenAdapter::state().safeUI[0].Get(), zero);
    EXPECT_EQ(ScreenAdapter::state().safeUI[1].Get(), zeroB);
    EXPECT_EQ(orders(), (std::vector<int>{0, 0, 1, 2, 2, 3}));

    // The last one leaves: the next last decides.
    three->SetEnabled(false);
    EXPECT_EQ(ScreenAdapter::state().lastTick.Get(), two);
    EXPECT_NEAR(adapter->left->sizeDelta().x, 50.0f, 1e-3f);

    // A panel attached a second time is still gone once it is disabled.
    ScreenAdapter::AttachNeedMaskUI(one);
    EXPECT_EQ(orders(), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    one->SetEnabled(false);
    EXPECT_EQ(orders(), (std::vector<int>{0, 0, 2, 2}));

    // A destroyed panel does not stay registered.
    Engine::DestroyImmediate(two->sceneObject());
    EXPECT_EQ(orders(), (std::vector<int>{0, 0, 2}));
    ScreenAdapter::TryUpdateMaskRect();
    EXPECT_EQ(ScreenAdapter::state().lastTick.Get(), twoB);
}

TEST_F(ScreenAdapterTest, RatesReapplyAtOnce) {
    Boot("2560x1080");
    MakeAdapter();
    ScreenAdapter::Init();
    SafeAreaRect* panel = MakePanel("Panel", 0);
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0.03125f, kAdapterEps);
    panel->SetOperatorMaxRate(2.0f);  // (2560 - 2160) / 2 / 2560
    EXPECT_NEAR(panel->rectTransform()->anchorMin().x, 0.078125f, kAdapterEps);
    panel->SetOperatorMinRate(2.5f);  // 2560 / 2.5 = 1024 < 1080: (1080 - 1024) / 2 / 1080
    EXPECT_NEAR(panel->rectTransform()->anchorMin().y, 28.0f / 1080.0f, kAdapterEps);
    EXPECT_NEAR(panel->rectTransform()->anchorMax().y, 1.0f - 28.0f / 1080.0f, kAdapterEps);
}

TEST_F(ScreenAdapterTest, OneInstanceAndErrorsWithoutTheBars) {
    Boot("2560x1080");
    // Without the common mask the bars cannot be set: an error, and the area is not taken
    // as applied.
    ScreenAdapter::Init();
    EXPECT_GE(log->Count(Engine::LogLevel::Error, "[Screen Adapter] the mask bars need a ScreenAdapter"), 1u);
    ScreenAdapter* adapter = MakeAdapter();
    ScreenAdapter::TryUpdateMaskRect();
    EXPECT_TRUE(Shown(adapter->left));
    EXPECT_NEAR(adapter->left->sizeDelta().x, 80.0f, 1e-3f);

    ScreenAdapter* second = MakeAdapter("SecondMask");
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "commommask can only be one"), 1u);
    EXPECT_EQ(ScreenAdapter::instance(), adapter);
    (void)second;

    adapter->top = nullptr;
    ScreenAdapter::SetOrientation(1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "the mask bar 'top' is not set"), 1u);

    ScreenAdapter::LogInfo("ready");
    EXPECT_EQ(log->Count(Engine::LogLevel::Info, "[Screen Adapter] ready"), 1u);
}

TEST_F(ScreenAdapterTest, BeforeInitEverythingIsZero) {
    Boot("2560x1080");
    const ScreenAdapter::State& s = ScreenAdapter::state();
    EXPECT_EQ(s.m_InitMax, 0);
    EXPECT_EQ(s.MaskArea, Rect());
    EXPECT_EQ(s.ShowArea, Rect());
    EXPECT_EQ(ScreenAdapter::GetLimitRange(2.0f, 1.0f), Vector2(0, 0));
    EXPECT_EQ(ScreenAdapter::SafeWidth(), 0.0f);
    EXPECT_FALSE(ScreenAdapter::IsLandscape());
    EXPECT_EQ(s.safeUI.capacity(), ScreenAdapter::kRegistryCapacity);
    // A panel before Init spans everything and asks nothing of the absent bars.
    SafeAreaRect* panel = MakePanel("Panel", 0);
    EXPECT_EQ(panel->rectTransform()->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(panel->rectTransform()->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(log->Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace ScreenTest
