// The slot components as the game's scripts drive them, built from one authored scene
// template (every kind of field set by name: numbers, curves, references, records, lists
// of references): a 5 x 3 grid is built, its symbol images swapped, and a reel of the
// simpler model laid out and sent on its first spin step, frame by frame.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "SlotTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "script/LuaEnv.h"

namespace {

// Each "ref" is a path of names from the root Slot downwards, so renaming or moving a child means
// changing the paths that go through it, such as SymbolTemplate/Icon. The two templates are
// inactive because they serve only as sources for clones. What is left out matters too:
// SlotCommonCreator has no showwFastCurve or reelTimeInterval here, and the script expects both to
// arrive from the Themed object through CopyCurve.
constexpr const char* kScene = R"({
  "name": "Slot", "rect": true,
  "components": [{"type": "CommonSlotReelCurveConfig", "curveConfig": [
      {"curveName": "drop", "curve": {"keys": [[0, 0], [1, 1]]}}]}],
  "children": [
    {"name": "Creator", "rect": true, "components": [{"type": "SlotCommonCreator",
      "reelTemplate": {"ref": "ReelTemplate", "component": "CommonSlotSymbolList"},
      "symbolTemplate": {"ref": "SymbolTemplate", "component": "CommonSlotSymbol"},
      "creator": {"ref": "Themed", "component": "ThalorReelCreator"},
      "ReelParent": {"ref": "Reels"}, "reelCount": 5, "reelItemCount": 3, "StableToClearTime": 0.7,
      "afterClearSameSymbolInCurve": {"keys": [[0, 0], [1, 1]]}}]},
    {"name": "Themed", "components": [{"type": "ThalorReelCreator", "reelTimeInterval": 0.08,
      "showwFastCurve": {"keys": [[0, 0], [0.5, 0.9], [1, 1]]}}]},
    {"name": "Reels", "rect": true},
    {"name": "ReelTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [120, 300]}, {"type": "CommonSlotSymbolList"}]},
    {"name": "SymbolTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [120, 100]},
      {"type": "CommonSlotSymbol",
       "imagesConfig": [{"iconName": "icon", "icon": {"ref": "SymbolTemplate/Icon", "component": "Image"}}],
       "gameObjectsConfig": [{"gameObjectName": "frame", "_gameoObject": {"ref": "SymbolTemplate/Frame"}}]}],
     "children": [
       {"name": "Icon", "rect": true, "components": [{"type": "Image", "sprite": {"bundle": "symbols", "asset": "cherry"}}]},
       {"name": "Frame", "rect": true}]},
    {"name": "Spin", "rect": true, "components": [
      {"type": "SlotReelMgr", "symbolHeight": 100, "symbolWidth": 120, "startSpeed": 0.4, "reelCount": 1,
       "startCurve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}, "isStop": true},
      {"type": "SlotReelConfig", "reelMgr": {"ref": "Spin", "component": "SlotReelMgr"}, "index": 2,
       "endCurve": {"keys": [[0, 0], [1, 1]]},
       "symbls": [{"ref": "Spin/A", "component": "Symbol"}, {"ref": "Spin/B", "component": "Symbol"},
                  {"ref": "Spin/C", "component": "Symbol"}]},
      {"type": "SlotRespinConfig", "loopCurve": {"keys": [[0, 0], [1, 1]]}}],
     "children": [
       {"name": "A", "rect": true, "components": [{"type": "Symbol", "symbolMultpl": 1, "symbolId": "7"}]},
       {"name": "B", "rect": true, "components": [{"type": "Symbol", "symbolMultpl": 2,
         "icon": {"ref": "Spin/B/Icon", "component": "Image"}}],
        "children": [{"name": "Icon", "rect": true, "components": [{"type": "Image"}]}]},
       {"name": "C", "rect": true, "components": [{"type": "Symbol"}]}]},
    {"name": "Cell", "rect": true, "components": [{"type": "ThalorSymbol", "symbolId": 4,
      "skeletonParent": {"ref": "Cell/Hang"}}, {"type": "PokerGroupItem"}],
     "children": [{"name": "Hang", "rect": true}]}
  ]
})";

// Each test gets its own sprites and Lua environment. Members are destroyed in reverse order of
// declaration, so env goes before the sprites its scripts have been using.
class SlotScriptTest : public SlotTest::SlotFixture {
protected:
    // Locals end with their chunk, so whatever a later chunk needs must be left in a global, as
    // grid and spinning are.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "slots");
        } catch (const std::exception& e) {
            // A failed Lua assert arrives here as an exception, and its text becomes the failure
            // message. ADD_FAILURE does not end the test, so later chunks still run and may fail
            // in turn, for example when grid was never set.
            ADD_FAILURE() << e.what();
        }
    }

    // The scene is handed the addresses of these sprites, so they must live as long as the images
    // that show them. Scripts see the name without its folder: symbols/cherry reads as cherry.
    Engine::Sprite cherry{"symbols/cherry", nullptr, Engine::Rect(0, 0, 40, 40), Engine::Vector2(0.5f, 0.5f)};
    // Width and height differ from each other and from the cherry's 40 x 40, so a size of 64 or 80
    // after a swap shows that this sprite's rect was applied.
    Engine::Sprite bell{"symbols/bell", nullptr, Engine::Rect(0, 0, 64, 80), Engine::Vector2(0.5f, 0.5f)};
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

TEST_F(SlotScriptTest, ScriptsBuildAGridSwapImagesAndSpinAReel) {
    ASSERT_NE(env, nullptr);
    auto doc = Engine::TemplateDocument::Parse(kScene, "slot");
    // Problems in the template end the test here with their list, before they can turn into
    // unclear nil errors in the scripts.
    ASSERT_EQ(doc->Validate(), std::vector<std::string>{});
    Engine::Instantiate(*doc, nullptr, false,
                        [this](const std::string& bundle, const std::string& asset, const Engine::TypeInfo*) {
                            // The only asset kScene names is symbols/cherry; a request for
                            // anything else gets null.
                            return bundle == "symbols" && asset == "cherry" ? &cherry : nullptr;
                        });
    // The template does not know the bell, so a separate object carries it into the scene. Both
    // chunks find that object by name and read the sprite from its Image.
    Engine::SceneObject::Create("Bell")->AddComponent<Engine::Image>()->SetSprite(&bell);
    // The field checks come before CopyCurve, since it changes them: the fast curve goes from 0
    // keys to 3 and the interval becomes 0.08, the values on Themed. Reel r is expected at x = 120
    // * r, so the last one at 480, although reelWidth is 0; 120 is the width of both templates.
    // Indices start at 0 but names at 1, so GetChild(0) is Reel_1. Cells with an even r + i get
    // the bell.
    Run(R"lua(
        local root = Host.Engine.SceneObject.Find('Slot').transform
        local creator = root:Find('Creator'):GetComponent('Orvane::SlotCommonCreator')
        assert(creator.reelCount == 5 and creator.reelItemCount == 3 and creator.reelWidth == 0)
        assert(math.abs(creator.StableToClearTime - 0.7) < 1e-6 and creator.ClearToFiLLTime == 1)
        assert(math.abs(creator.reelStopWaitShowPaytable - 1.2) < 1e-6)
        assert(creator.afterClearSameSymbolInCurve.length == 2 and creator.showwFastCurve.length == 0)
        creator:CopyCurve()
        assert(creator.showwFastCurve.length == 3 and math.abs(creator.reelTimeInterval - 0.08) < 1e-6)
        creator.showwFastCurve = Host.Engine.AnimationCurve.Linear(0, 0, 1, 1)
        creator:Create()

        local bell = Host.Engine.SceneObject.Find('Bell'):GetComponent('Engine::Image').sprite
        local reels = creator.ReelParent
        assert(reels.childCount == 5, reels.childCount)
        for r = 0, 4 do
            local reel = reels:GetChild(r):GetComponent('Orvane::CommonSlotSymbolList')
            assert(reel.sceneObject.name == 'Reel_' .. (r + 1) and reel:GetLength() == 3)
            assert(reel.transform.localPosition.x == 120 * r)
            for i = 0, 2 do
                local symbol = reel:GetItem(i)
                symbol:SetReelIndex(r)
                assert(symbol.sceneObject.name == 'Symbol_' .. (i + 1) and symbol:GetId() == symbol.commonSlotSymblId)
                assert(symbol:GetTransform('frame').parent == symbol.transform and symbol:GetTransform('icon') == nil)
                local icon = symbol:GetImage('icon')
                assert(icon.sprite.name == 'cherry', tostring(icon.sprite))
                if (r + i) % 2 == 0 then
                    icon.sprite = bell
                    icon:SetNativeSize()
                end
            end
            assert(reel:GetItem(3) == nil)
        end
        grid = reels
    )lua");
    Frames(1);  // the reels start and find the curve table
    // In reel 1 only the middle cell has an even sum (1 + 1), so it holds the bell between two
    // cherries. Init stacks the spin symbols by height: A is one cell of 100 and B two, so with B
    // at 0, A lies at -100 and C at 0 + 200 = 200. Play comes last because the loop below measures
    // the movement it starts, through the global spinning.
    Run(R"lua(
        local reel = grid:GetChild(1):GetComponent('Orvane::CommonSlotSymbolList')
        assert(reel:GetCurve('drop').length == 2 and reel:GetCurve('none') == nil)
        local swapped = reel:GetItem(1):GetImage('icon')
        assert(swapped.sprite.name == 'bell' and swapped.rectTransform.sizeDelta.y == 80)
        assert(reel:GetItem(0):GetImage('icon').sprite.name == 'cherry')
        assert(reel:GetItem(2):GetReelIndex() == 1)

        local spin = Host.Engine.SceneObject.Find('Slot').transform:Find('Spin')
        local config = spin:GetComponent('Orvane::SlotReelConfig')
        local mgr = spin:GetComponent('Orvane::SlotReelMgr')
        assert(mgr.isStop and mgr.reelCount == 1 and config.index == 2 and #config.symbls == 3)
        assert(spin:GetComponent('Orvane::SlotRespinConfig').loopCurve.length == 2)
        config:Init()
        local ys = {}
        for i, s in ipairs(config.symbls) do ys[i] = s.LocalPosition.y end
        assert(ys[1] == -100 and ys[2] == 0 and ys[3] == 200, table.concat(ys, ','))
        assert(config.symbls[2].rect.sizeDelta.y == 200 and config.symbls[1].symbolId == '7')
        assert(config.endCurve.length == 2 and config.startSpeed == mgr.startSpeed)
        local b = config.symbls[2]
        b:SetImage(Host.Engine.SceneObject.Find('Bell'):GetComponent('Engine::Image').sprite)
        assert(b.icon.rectTransform.sizeDelta.x == 64)
        config:Play()
        spinning = spin

        local cell = Host.Engine.SceneObject.Find('Slot').transform:Find('Cell')
        local themed = cell:GetComponent('Orvane::ThalorSymbol')
        assert(themed.index == -1 and themed.symbolId == 4 and themed.skeleton == nil)
        themed:AddChild(Host.Engine.SceneObject('Fig').transform)
        assert(themed.skeleton.parent == themed.skeletonParent)
        themed:PlaySkeletonAnimation('win')  -- no utility: dropped quietly
        local item = cell:GetComponent('Orvane::PokerGroupItem')
        assert(item:GetID() == cell.sceneObject:GetInstanceID())
    )lua");
    // One reel step of -200 (symbol B is two cells high) over 0.4 s on a linear curve.
    const float expected[] = {-50, -100, -150, -200, -200, -200};
    // Four frames cover the 0.4 s, so each moves the reel by -200 / 4 = -50. The two extra frames
    // at -200 check that it rests after the step and does not begin another.
    for (float y : expected) {
        Frames(1);
        // The script leaves the position in a global, which the C++ side then reads from the same
        // Lua state.
        Run("spinY = spinning.localPosition.y");
        lua_State* L = env->L();
        lua_getglobal(L, "spinY");
        EXPECT_NEAR(lua_tonumber(L, -1), y, 1e-3);
        // lua_getglobal pushed one value; without this pop the stack would grow on each pass.
        lua_pop(L, 1);
    }
    // Catches errors that were reported without raising a Lua error, which Run would not notice.
    EXPECT_EQ(Errors(), 0u);
}

}  // namespace
