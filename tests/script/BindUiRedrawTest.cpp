// Scripts write UI fields through the binder with plain assignments; the UI keeps its
// canvas walk and the transforms' matrices between frames, and each write must still show
// in the very next frame's draw list.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Backends.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/UiTestSupport.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

using namespace Engine;

class BindUiRedrawTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        runtime.device().screenWidth = 200;
        runtime.device().screenHeight = 100;
        runtime.Subsystem<RenderSystem>().SetBackend(MakeNullBackend(200, 100));
        SceneObject* canvas = UiTest::MakeCanvas("Canvas");
        group = canvas->AddComponent<CanvasGroup>();
        image = UiTest::MakeImage("Img", canvas, 10, 10, 40, 20);
        label = UiTest::MakeRect("Label", canvas, 100, 10, 80, 30)->AddComponent<Text>();
        label->SetText("Win");
        Ok("img = Host.Engine.SceneObject.Find('Img'):GetComponent('Image') "
           "group = Host.Engine.SceneObject.Find('Canvas'):GetComponent('CanvasGroup') "
           "label = Host.Engine.SceneObject.Find('Label'):GetComponent('Text')");
    }
    const DrawList& Frame() {
        runtime.Step(0.016f);
        return runtime.Subsystem<RenderSystem>().lastDrawList();
    }
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
};

TEST_F(BindUiRedrawTest, ScriptWritesShowInTheNextFrame) {
    DrawList before = Frame();
    ASSERT_EQ(before.quads.size(), 2u);
    // Each row runs on the scene the rows above left; `check` sees the frames before and after
    // (a label bitmap with new pixels has a new image id).
    using Check = std::function<void(const DrawList&, const DrawList&)>;
    const struct {
        const char* code;
        Check check;
    } rows[] = {
        {"img.type = Host.Engine.UI.Image.Type.Filled img.fillAmount = 0.25",
         [](const DrawList&, const DrawList& l) {
             EXPECT_NEAR(l.quads[0].corners[3].x - l.quads[0].corners[0].x, 10.0f, 1e-4f);
         }},
        {"group.alpha = 0.5", [](const DrawList&, const DrawList& l) { EXPECT_NEAR(l.quads[0].tint.a, 0.5f, 1e-6f); }},
        {"img.color = Host.Engine.Color(1, 0, 0, 1)",
         [](const DrawList&, const DrawList& l) { EXPECT_EQ(l.quads[0].tint.g, 0.0f); }},
        {"label.text = 'Win 1,000,000'",
         [](const DrawList& b, const DrawList& l) { EXPECT_NE(l.quads[1].image.id, b.quads[1].image.id); }},
        {"label.fontSize = 28",
         [](const DrawList& b, const DrawList& l) { EXPECT_NE(l.quads[1].image.id, b.quads[1].image.id); }},
        {"img.sceneObject:GetComponent('RectTransform').anchoredPosition = Host.Engine.Vector2(60, 10)",
         [](const DrawList&, const DrawList& l) { EXPECT_NEAR(l.quads[0].corners[0].x, 60.0f, 1e-4f); }},
        {"img.enabled = false", [](const DrawList&, const DrawList& l) { EXPECT_EQ(l.quads.size(), 1u); }},
        {"label.transform:SetParent(nil)", [](const DrawList&, const DrawList& l) { EXPECT_EQ(l.quads.size(), 0u); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        Ok(row.code);
        const DrawList after = Frame();
        row.check(before, after);
        before = after;
    }
}

}  // namespace
}  // namespace BindFixture
