// The fly tools and effect helpers built from an object template: every field is set by
// name (kinds by name, curves by keys, references inside the template) and the built
// components work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlyTestSupport.h"
#include "effects/BezierFly.h"
#include "effects/EffectLayer.h"
#include "effects/EffectsTypes.h"
#include "effects/FlyCurveTool.h"
#include "effects/FlyTool.h"
#include "effects/FlyToolAnimationCurve.h"
#include "effects/ParMove.h"
#include "effects/SkelecionGraphicUtil.h"
#include "effects/SkeletonParam.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"

namespace {

using Engine::Vector3;

// Parses a template text, checks it, builds the scene objects and reads the component fields back
// before flying the built label. The text covers each way a field is given: a kind by name or
// number, a curve by its keys, a reference by object name with or without a component, and a null
// in a list. Type registration must come first, because the template names its component types as
// strings. The final flight uses the base fixture's frame stepping and call counter.
constexpr const char* kMultiplier = R"({
  "name": "Multiplier", "rect": true,
  "components": [
    {"type": "SkelecionGraphicUtil"},
    {"type": "SkeletonParam", "particleSystems": [{"ref": "Effect", "component": "ParticleSystem"}, null],
     "objs": [{"ref": "Target"}]},
    {"type": "EffectLayer", "particleSystems": [{"ref": "Effect", "component": "ParticleSystem"}]},
    {"type": "ParMove", "bornFlayPonts": [{"ref": "Point"}], "bornTweenTime": 0.2, "bornTweenEase": "OutQuad",
     "bornPathType": "CatmullRom", "delayFly": 0.3, "target": {"ref": "Target"}, "flyTweenTime": 0.25,
     "flayTweenEase": 1, "flayPathType": "CubicBezier"}
  ],
  "children": [
    {"name": "Fly", "rect": true,
     "components": [{"type": "FlyTool", "ease": "OutBack"},
                    {"type": "FlyToolAnimationCurve", "curve": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}},
                    {"type": "FlyCurveTool", "Curve": {"keys": [[0, 0], [1, 1]]}},
                    {"type": "BezierFly", "ease": "Linear"}],
     "children": [{"name": "Times", "rect": true, "components": [{"type": "RichTextLabel", "text": "x2"}]}]},
    {"name": "Effect", "components": [{"type": "ParticleSystem"}]},
    {"name": "Point", "components": [{"type": "Transform", "localPosition": [1, 2, 0]}]},
    {"name": "Target", "components": [{"type": "Transform", "localPosition": [5, 5, 0]}]}
  ]
})";

class FlyTemplateTest : public FlyTest::FlyFixture {
protected:
    // The test framework builds a new fixture for each test, so the type names are registered
    // before a test body parses or instantiates the template.
    FlyTemplateTest() { Orvane::RegisterEffectsTypes(); }
};

TEST_F(FlyTemplateTest, TemplatesSetEveryKindOfFieldByName) {
    auto doc = Engine::TemplateDocument::Parse(kMultiplier, "multiplier");
    // Comparing with an empty list prints the reported problems on failure, and the assert stops
    // the test before a bad template is built.
    ASSERT_EQ(doc->Validate(), std::vector<std::string>{});
    Engine::SceneObject* root = Engine::Instantiate(*doc);
    ASSERT_NE(root, nullptr);
    Engine::Transform* fly = root->transform()->Find("Fly");
    auto* tool = fly->GetComponent<Orvane::FlyTool>();
    EXPECT_EQ(tool->ease, Engine::Ease::OutBack);
    // This curve gives four numbers per key and the next one only two. Both forms yield two keys.
    EXPECT_EQ(fly->GetComponent<Orvane::FlyToolAnimationCurve>()->curve.length(), 2);
    EXPECT_EQ(fly->GetComponent<Orvane::FlyCurveTool>()->Curve.length(), 2);
    EXPECT_EQ(fly->GetComponent<Orvane::BezierFly>()->ease, Engine::Ease::Linear);

    auto* util = root->GetComponent<Orvane::SkelecionGraphicUtil>();
    // The template sets no field on this component, so it has found the tool on the child "Fly"
    // and the label on the grandchild "Times" by itself.
    EXPECT_EQ(util->flyTool.Get(), tool);
    ASSERT_NE(util->times, nullptr);
    EXPECT_EQ(util->times->text(), "x2");

    auto* effect = root->transform()->Find("Effect")->GetComponent<Engine::ParticleSystem>();
    auto* param = root->GetComponent<Orvane::SkeletonParam>();
    ASSERT_EQ(param->particleSystems.size(), 2u);
    EXPECT_EQ(param->particleSystems[0].Get(), effect);
    // A null entry keeps its place in the list, which is why the size above is 2 and not 1.
    EXPECT_EQ(param->particleSystems[1], nullptr);
    ASSERT_EQ(param->objs.size(), 1u);
    EXPECT_EQ(param->objs[0]->name(), "Target");
    EXPECT_EQ(root->GetComponent<Orvane::EffectLayer>()->particleSystems.at(0).Get(), effect);

    auto* move = root->GetComponent<Orvane::ParMove>();
    ASSERT_EQ(move->bornFlayPonts.size(), 1u);
    EXPECT_EQ(move->bornFlayPonts[0]->localPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(move->bornPathType, Engine::PathType::CatmullRom);
    EXPECT_EQ(move->bornTweenEase, Engine::Ease::OutQuad);
    // The template gives this ease as the number 1, which must read as Linear, while bornTweenEase
    // is given by name.
    EXPECT_EQ(move->flayTweenEase, Engine::Ease::Linear);
    EXPECT_EQ(move->flayPathType, Engine::PathType::CubicBezier);
    EXPECT_FLOAT_EQ(move->delayFly, 0.3f);
    EXPECT_EQ(move->target.Get(), root->transform()->Find("Target"));

    // The built label flies home through the template's fly tool.
    util->FlyPos(Vector3(3, 0, 0), 0.2f, Counter());
    // The flight lasts 0.2 s, so two frames of 0.1 s carry it and two more would reveal a second
    // callback.
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fly->position(), Vector3(3, 0, 0));
    EXPECT_EQ(util->times->text(), "");
}

}  // namespace
