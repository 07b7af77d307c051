// The common mask as the game's screens and scripts use it: the adapter, its bars and the
// panels come from a template, and a script initialises the adapter, switches orientation,
// reads the areas and the safe size, and drives a panel.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "ScreenTestSupport.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "script/LuaEnv.h"

namespace ScreenTest {
namespace {

using Orvane::SafeAreaRect;
using Orvane::ScreenAdapter;

// Reference paths start below the root, so the left bar is named CommonMask/L and not
// Root/CommonMask/L. Each bar is pivoted on its outer edge, so when it is placed at half the
// screen it reaches inwards from there. The panel's maximum rate of 2.0 cuts deeper than 20:9
// would, which shows in its anchors that the template's value is in force until the script
// replaces it.
constexpr const char* kScreen = R"({
  "name": "Root", "rect": true,
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "CommonMask", "rect": true,
     "components": [{"type": "Orvane::ScreenAdapter", "left": {"ref": "CommonMask/L"}, "right": {"ref": "CommonMask/R"},
                     "top": {"ref": "CommonMask/T"}, "bottom": {"ref": "CommonMask/B"}}],
     "children": [
       {"name": "L", "rect": true, "components": [{"type": "RectTransform", "pivot": [0, 0.5]}]},
       {"name": "R", "rect": true, "components": [{"type": "RectTransform", "pivot": [1, 0.5]}]},
       {"name": "T", "rect": true, "components": [{"type": "RectTransform", "pivot": [0.5, 1]}]},
       {"name": "B", "rect": true, "components": [{"type": "RectTransform", "pivot": [0.5, 0]}]}
     ]},
    {"name": "Panel", "rect": true,
     "components": [{"type": "SafeAreaRect", "order": 4, "m_clipUnsafe": true, "m_operatorMaxRate": 2.0,
                     "m_opeartorMinRate": 1.25}]}
  ]
})";

// Each test calls Boot first and creates the Lua environment on the running runtime afterwards.
class ScreenScriptTest : public ScreenFixture {
protected:
    // Turns a script error into a non-fatal failure, so the checks after it still run and read
    // whatever globals the chunk had set before it stopped.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "screen");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Reads a global that a chunk left behind. lua_tonumber gives 0 for nil and for booleans, so
    // an unset global reads as 0 and the scripts store their yes/no answers as 1 or 0. The pop
    // keeps the Lua stack level between calls.
    double Number(const char* name) {
        lua_getglobal(env->L(), name);
        const double value = lua_tonumber(env->L(), -1);
        lua_pop(env->L(), 1);
        return value;
    }
    // As a member of the derived class it is destroyed before the base destructor resets the
    // runtime, so Lua lets go of its objects while the runtime still exists.
    std::unique_ptr<Orvane::LuaEnv> env;
};

TEST_F(ScreenScriptTest, TemplatesSetTheFieldsAndScriptsDriveTheAdapter) {
    // This profile starts upright at 1080 x 2500; it is A.Init() in the script that turns it to
    // landscape, and the numbers below count on that.
    Boot("android-notch");
    env = Orvane::LuaEnv::Create();
    ASSERT_TRUE(env);
    const auto document = Engine::TemplateDocument::Parse(kScreen, "screen");
    Engine::SceneObject* root = Engine::Instantiate(*document);
    ASSERT_NE(root, nullptr);
    // Instantiating the template is enough to set the instance; Init has not run yet.
    ScreenAdapter* adapter = ScreenAdapter::instance();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->left->sceneObject()->name(), "L");
    EXPECT_EQ(adapter->bottom->sceneObject()->name(), "B");
    auto* panel = root->transform()->Find("Panel")->sceneObject()->GetComponent<SafeAreaRect>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->order, 4);
    EXPECT_TRUE(panel->m_clipUnsafe);
    EXPECT_FLOAT_EQ(panel->m_operatorMaxRate, 2.0f);
    EXPECT_FLOAT_EQ(panel->m_opeartorMinRate, 1.25f);
    // The panel registers as soon as it is instantiated, before Init, so the script finds it in
    // safeUI without attaching it.
    EXPECT_EQ(ScreenAdapter::state().lastTick.Get(), panel);

    // Names without "local" become the globals that Number reads. The order matters: Init comes
    // before any area is read, and the panel's own clip wish, true from the template, is cleared
    // before the game's wish is set, so that each bar width shows the effect of one wish alone.
    Run(R"(
        local A = Host.Orvane.ScreenAdapter
        A.Init()
        land = A.IsLandscape() and 1 or 0
        maskX, showX = A.MaskArea.x, A.ShowArea.x
        safeWidth, safeHeight = A.SafeWidth, A.SafeHeight
        local limit = A.GetSafeLimitRange(2.2222223, 1.3333334)
        limitX = limit.x
        local range = A.GetLimitRange(2.0, 1.3333334)
        rangeX = range.x
        initMax = A.m_InitMax
        count = #A.safeUI
        lastOrder = A.lastTick.order
        local panel = A.safeUI[1]
        panel.ClipUnSafeArea = false
        clipped = A.instance.left.sizeDelta.x
        A.ClipUnsafeAreaByGame = true
        byGame = A.instance.left.sizeDelta.x
        panel.OperatorMaxRate = 2.2222223
        anchorX = panel.rectTransform.anchorMin.x
        A.SetOrientation(1)
        portrait = A.IsLandscape() and 1 or 0
        bottomHeight = A.instance.bottom.sizeDelta.y
        A.LogInfo('from the script')
    )");
    EXPECT_EQ(Number("land"), 1);
    // 20:9 on 1080 allows 2400 px, so (2500 - 2400) / 2 = 50 px go at each end, and 50 / 2500 =
    // 0.02. The 100 px notch gives 100 / 2500 = 0.04 in ShowArea.
    EXPECT_NEAR(Number("maskX"), 0.02, 1e-6);
    EXPECT_NEAR(Number("showX"), 0.04, 1e-6);
    // 2500 less 100 px at both ends; the height has no cut.
    EXPECT_NEAR(Number("safeWidth"), 2300, 1e-2);
    EXPECT_NEAR(Number("safeHeight"), 1080, 1e-2);
    EXPECT_NEAR(Number("limitX"), 0.04, 1e-6);
    // A rate of 2.0 allows 1080 x 2 = 2160 px, which leaves 170 px at each end, or 0.068 of the
    // long side.
    EXPECT_NEAR(Number("rangeX"), (2500.0 - 2160.0) / 2 / 2500, 1e-6);
    EXPECT_EQ(Number("initMax"), 2500);
    EXPECT_EQ(Number("count"), 1);
    EXPECT_EQ(Number("lastOrder"), 4);
    // With neither the panel nor the game asking for the notch, the bar falls back to the design
    // cut of 0.02 x 2500.
    EXPECT_NEAR(Number("clipped"), 50, 1e-3);
    EXPECT_NEAR(Number("byGame"), 100, 1e-3);
    // While the template's rate of 2.0 held, the design cut of 0.068 was the larger one. At 20:9
    // it drops to 0.02, so the notch's 0.04 decides the anchor.
    EXPECT_NEAR(Number("anchorX"), 0.04, 1e-6);
    EXPECT_EQ(Number("portrait"), 0);
    EXPECT_NEAR(Number("bottomHeight"), 100, 1e-3);  // ceil(0.04 x 2500): the game still masks the notch
    EXPECT_EQ(log->Count(Engine::LogLevel::Info, "[Screen Adapter] from the script"), 1u);
}

TEST_F(ScreenScriptTest, ScriptsReachTheSafeAreaFamily) {
    Boot("android-phone");
    env = Orvane::LuaEnv::Create();
    ASSERT_TRUE(env);
    // Some values are read between two calls on purpose: width after HengPing but before ShuPing,
    // and limits before SetLand(true), so each shows the state at that point and not the final
    // one.
    Run(R"(
        local o = Host.Engine.SceneObject('Ratio')
        local ratio = o:AddComponent('Orvane::ScreenResolutionRatio')
        defaults = ratio.testHight + ratio.testWidth + ratio.standardHight + ratio.standardWidth
        start = ratio.InitStateHengping and 1 or 0
        ratio:HengPing()
        width = Host.Engine.Screen.width
        ratio:ShuPing()
        local area = Host.Engine.SceneObject('Area'):AddComponent('Orvane::SafeArea')
        limits = area.Max_Screen_Width + area.Max_Screen_Hight + area.Min_Screen_Width + area.Min_Screen_Hight
        area:SetLand(true)
        portraitMax = area.Max_Screen_Hight
        local helper = Host.Engine.SceneObject('Bg'):AddComponent('Orvane::FullScreenHelper')
        active = helper.isActiveInUpdate and 1 or 0
        local black = Host.Orvane.ScreenBlack.Instance
        blackSet = black ~= nil and 1 or 0
    )");
    // One sum covers four fields, so a single global is enough to check the starting values;
    // limits below works the same way.
    EXPECT_EQ(Number("defaults"), 1080 + 1920 + 1920 + 1080);
    EXPECT_EQ(Number("start"), 1);
    EXPECT_EQ(Number("width"), 2400);
    EXPECT_EQ(Number("limits"), 2400 + 1080 + 1024 + 768);
    EXPECT_EQ(Number("portraitMax"), 2400);
    EXPECT_EQ(Number("active"), 0);
    // The comparison with nil is made in Lua, because Number could not tell an object from nil:
    // both would read as 0.
    EXPECT_EQ(Number("blackSet"), 1);
}

}  // namespace
}  // namespace ScreenTest
