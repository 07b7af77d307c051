// The UI helpers as the game's scripts use them through the binder: the localisation
// function, the geometry singleton, the long-press events, the relays' callbacks and the
// pacing operations on the list view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/UiTestSupport.h"
#include "engine/anim/LoopListView2.h"
#include "engine/ui/Text.h"
#include "screen/ABaseLoopView.h"
#include "screen/BtnLongPress.h"
#include "screen/LanguageTexts.h"
#include "screen/ScreenTypes.h"
#include "script/LuaEnv.h"

namespace {

using Engine::SceneObject;

// The canvas is named "Canvas" because the scripts look their objects up by paths such as
// "Canvas/Title".
class UiHelpersScriptTest : public UiTest::UiFixture {
protected:
    UiHelpersScriptTest() {
        Orvane::RegisterScreenTypes();
        env = Orvane::LuaEnv::Create();
        canvas = UiTest::MakeCanvas("Canvas");
    }
    // The function is static and may hold a Lua closure. This body runs before the members are
    // destroyed, so the closure is dropped while env is still alive, and no later test sees it.
    ~UiHelpersScriptTest() override { TxtCode::OnGetLocalizeText = nullptr; }

    // A script error becomes a non-fatal failure, so the checks after the call still run.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "helpers");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The text is copied before the pop, since Lua may free the string once it is off the stack.
    // Numbers convert to text, but booleans and nil give "<nil>", which is why the scripts wrap
    // booleans in tostring.
    std::string Global(const char* name) {
        lua_getglobal(env->L(), name);
        const char* value = lua_tostring(env->L(), -1);
        std::string out = value != nullptr ? value : "<nil>";
        lua_pop(env->L(), 1);
        return out;
    }

    std::unique_ptr<Orvane::LuaEnv> env;
    SceneObject* canvas = nullptr;
};

TEST_F(UiHelpersScriptTest, ScriptsLocaliseLabelsThroughTheSharedFunction) {
    auto* label = UiTest::MakeRect("Title", canvas, 0, 0, 200, 40)->AddComponent<Engine::Text>();
    Run(R"(
        local texts = { title = "Bem-vindo" }
        Host.TxtCode.OnGetLocalizeText = function(key) return texts[key] end
        local code = Host.Engine.SceneObject.Find("Canvas/Title"):AddComponent("TxtCode")
        code.key = "title"
        code:Localize()
        code.key = "absent"
        code:Localize()
    )");
    // The second Localize looks up "absent", for which the function returns nil; the label then
    // keeps its earlier text instead of being emptied.
    EXPECT_EQ(label->text(), "Bem-vindo");
}

TEST_F(UiHelpersScriptTest, ScriptsDriveGeometryPressesRelaysAndPacing) {
    // Big covers 100 to 400 on both axes and Small 150 to 200, so Small lies wholly inside Big and
    // is drawn over it.
    UiTest::MakeImage("Big", canvas, 100, 100, 300, 300);
    UiTest::MakeImage("Small", canvas, 150, 150, 50, 50)->sceneObject()->AddComponent<BtnLongPress>();
    SceneObject* view = UiTest::MakeRect("List", canvas, 500, 0, 100, 300);
    view->AddComponent<Engine::LoopListView2>();
    // The callbacks outlive the chunk: they write the globals clicks and pressedAt later, when the
    // test moves the mouse. The second "small" is the object and hides the first, which is its
    // RectTransform.
    Run(R"(
        local U = Host.UIRectUtility.Instance
        local big = Host.Engine.SceneObject.Find("Canvas/Big"):GetComponent("RectTransform")
        local small = Host.Engine.SceneObject.Find("Canvas/Small"):GetComponent("RectTransform")
        overlap = tostring(U:JudgeOverlap(big, small)) .. "," .. tostring(U:JudgeOverlap(small, big))
        local p = U:ToLocalPointByPos(big, Host.Engine.Vector3(130, 120, 0))
        localPoint = string.format("%.1f,%.1f", p.x, p.y)

        local small = Host.Engine.SceneObject.Find("Canvas/Small")
        local press = small:GetComponent("BtnLongPress")
        clicks = 0
        press.onClick:AddListener(function() clicks = clicks + 1 end)
        local relay = small:AddComponent("UIDragHandler")
        relay.OnPointerDownAction = function(e) pressedAt = string.format("%.0f,%.0f", e.position.x, e.position.y) end

        local list = Host.Engine.SceneObject.Find("Canvas/List"):GetComponent("LoopListView2")
        list:ResetDisplayInterval()
        lastShown = tostring(list:GetLastDisplayIndex())
    )");
    // The order of the arguments counts: the same two rectangles overlap as (big, small) but not
    // as (small, big).
    EXPECT_EQ(Global("overlap"), "true,false");
    // The point (130, 120) is measured from Big's corner at (100, 100).
    EXPECT_EQ(Global("localPoint"), "30.0,20.0");
    // The list was never initialised, so no item has been displayed and the index is -1.
    EXPECT_EQ(Global("lastShown"), "-1");
    EXPECT_NE(view->GetComponent<ABaseLoopView>(), nullptr);  // the view's pacing, with its defaults
    // The point lies inside Small, whose two components both react: the relay records the position
    // on the press, and BtnLongPress counts a click because the release follows at once, before it
    // becomes a long press.
    Mouse(160, 170, true);
    Mouse(160, 170, false);
    EXPECT_EQ(Global("pressedAt"), "160,170");
    EXPECT_EQ(Global("clicks"), "1");
}

}  // namespace
