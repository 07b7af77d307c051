// Shortcut helpers on transforms, UI rectangles and graphics, and the script-visible
// registration (the enumeration codes, DOTween's entry points and the methods that
// scripts call on transforms).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/ShortcutExtensions.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace Engine;
using X = ShortcutExtensions;

// Starts tweens through the shortcut calls, advances the fixture's runtime by fixed time steps,
// and compares the properties the tweens write with hand-computed values. Starting a tween returns
// a handle, and the ease is chained onto it before the first step, so a one-second linear tween is
// at progress 0.5 after two steps of 0.25 s. Steps of 0.25 s are exact in binary, so they add up
// to the full duration without rounding. The last test reaches the same tweens by name through the
// type registry, passing boxed values instead of typed arguments.
class TweenShortcutTest : public EngineTest::RuntimeTest {
protected:
    // The kind decides the concrete class of the transform, so a caller that means to cast the
    // result to RectTransform has to pass Rect.
    Transform* Make(const char* name, SceneObject::TransformKind kind = SceneObject::TransformKind::Plain) {
        return SceneObject::Create(name, kind)->transform();
    }
};

TEST_F(TweenShortcutTest, MoveScaleAndRotateTransforms) {
    Transform* t = Make("T");
    t->SetPosition(Vector3(1, 2, 3));
    X::DOMove(*t, Vector3(5, 2, 3), 1.0f)->SetEase(Ease::Linear);
    X::DOScale(*t, 3.0f, 1.0f)->SetEase(Ease::Linear);
    // Half of the second has passed: x is 1 + (5 - 1) * 0.5 = 3, and the scale, starting from 1,
    // is 1 + (3 - 1) * 0.5 = 2.
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(t->position().x, 3.0f);
    EXPECT_FLOAT_EQ(t->localScale().y, 2.0f);
    runtime.StepFrames(2, 0.25f);
    EXPECT_EQ(t->position(), Vector3(5, 2, 3));
    EXPECT_EQ(t->localScale(), Vector3(3, 3, 3));

    // Fast rotation turns the short way: from 350 through 360 to 10 degrees.
    Transform* r = Make("R");
    r->SetLocalEulerAngles(Vector3(0, 0, 350));
    X::DOLocalRotate(*r, Vector3(0, 0, 10), 1.0f)->SetEase(Ease::Linear);
    runtime.StepFrames(2, 0.25f);
    const float z = r->localEulerAngles().z;
    // The halfway angle sits on the wrap, where rounding can leave it just above 0 or just below
    // 360, so both are accepted. Turning the long way, 340 degrees back, would give 180 here.
    EXPECT_TRUE(z < 0.01f || z > 359.99f) << z;
}

TEST_F(TweenShortcutTest, RelativeLocalMoveYWithACurveAsAReelStepDoes) {
    Transform* reel = Make("Reel");
    reel->SetLocalPosition(Vector3(7, 40, 0));
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    auto t = X::DOLocalMoveY(*reel, -200.0f, 1.0f);
    // Relative makes -200 an offset from the starting y of 40, so the tween ends at 40 - 200 =
    // -160. The curve takes the place of a named ease.
    t->SetRelative()->SetEase(curve);
    runtime.StepFrames(1, 0.25f);
    EXPECT_NEAR(reel->localPosition().y, 40 - 200 * curve.Evaluate(0.25f), 1e-3);
    runtime.StepFrames(3, 0.25f);
    // x keeps its 7 because the tween moves y alone.
    EXPECT_EQ(reel->localPosition(), Vector3(7, -160, 0));
}

TEST_F(TweenShortcutTest, UiSizeAnchorAndGraphicColour) {
    Transform* bar = Make("Bar", SceneObject::TransformKind::Rect);
    auto* rect = static_cast<RectTransform*>(bar);
    rect->SetSizeDelta(Vector2(21, 23));
    // No ease is set here, so halfway through the 0.2 s the test just asks that the height has
    // grown past 23. The exact size is checked once the tween has run its full time.
    X::DOSizeDelta(*rect, Vector2(21, 89), 0.2f);
    X::DOAnchorPos(*rect, Vector2(10, -10), 0.5f, true)->SetEase(Ease::Linear);
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 21.0f);
    EXPECT_GT(rect->sizeDelta().y, 23.0f);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(2, -2));  // snapped to whole units
    runtime.Step(0.1f);
    EXPECT_EQ(rect->sizeDelta(), Vector2(21, 89));

    auto* image = bar->sceneObject()->AddComponent<Image>();
    image->SetColor(Color(1, 1, 1, 1));
    X::DOColor(*image, Color(0, 0, 0, 1), 1.0f)->SetEase(Ease::Linear);
    // Two tweens now run on one colour. DOColor goes from alpha 1 to alpha 1, so the alpha of 0.5
    // checked below can come only from this fade.
    X::DOFade(*image, 0.0f, 1.0f)->SetEase(Ease::Linear);
    auto* group = bar->sceneObject()->AddComponent<CanvasGroup>();
    X::DOFade(*group, 0.5f, 1.0f)->SetEase(Ease::Linear);
    runtime.StepFrames(2, 0.25f);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-5);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-5);
    EXPECT_NEAR(group->alpha, 0.75f, 1e-5);
}

TEST_F(TweenShortcutTest, DOKillOnAComponentKillsItsTweens) {
    Transform* t = Make("T");
    auto a = X::DOMove(*t, Vector3(1, 0, 0), 1.0f);
    auto b = X::DOScale(*t, 2.0f, 1.0f);
    // The result is the number of tweens killed for this target. The handles outlive the kill and
    // can still be asked for their state.
    EXPECT_EQ(X::DOKill(*t), 2);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
}

TEST_F(TweenShortcutTest, RegisteredForScripts) {
    const Registry& r = Registry::Instance();
    const TypeInfo* ease = r.FindByScriptPath("Host.Engine.Ease");
    ASSERT_NE(ease, nullptr);
    ASSERT_NE(ease->FindEnumValue("InOutBounce"), nullptr);
    // An enumeration can reach a call as a plain number, as the ease does further down, so the
    // numeric values are checked as well as the names.
    EXPECT_EQ(ease->FindEnumValue("InOutBounce")->value, 31);
    EXPECT_EQ(ease->FindEnumValue("Flash")->value, 32);
    EXPECT_EQ(ease->FindEnumValue("InOutCirc")->value, 22);
    EXPECT_EQ(r.FindByScriptPath("Host.Engine.PathType")->FindEnumValue("CubicBezier")->value, 2);
    EXPECT_EQ(r.FindByScriptPath("Host.Engine.LoopType")->FindEnumValue("Yoyo")->value, 1);
    EXPECT_EQ(r.FindByScriptPath("Host.Engine.UpdateType")->FindEnumValue("Manual")->value, 3);
    for (const char* name : {"AutoPlay", "AxisConstraint", "LogBehaviour", "PathMode", "RotateMode", "ScrambleMode",
                             "TweenType", "DOTween", "Tween", "Tweener", "Sequence", "TweenParams", "DOVirtual",
                             "ShortcutExtensions", "DOTweenModuleUI"})
        EXPECT_NE(r.FindByScriptPath(std::string("Host.Engine.") + name), nullptr) << name;

    // A script's transform:DOMove(v, 1):SetEase(Ease.Linear), through the registry.
    Transform* t = Make("Scripted");
    const TypeInfo& transformType = TypeOf<Transform>();
    // DOMove is called in C++ with the transform as its first argument, but it is found here as a
    // method of Transform, where the receiver takes that place.
    const MethodInfo* move = transformType.FindMethod("DOMove");
    ASSERT_NE(move, nullptr);
    const std::vector<Value> args = {ToValue(Vector3(4, 0, 0)), Value(1.0)};
    const Value tween = move->Call(Value(static_cast<Object*>(t)), args);
    const TypeInfo* tweenType = tween.BoxedType();
    ASSERT_NE(tweenType, nullptr);
    const MethodInfo* setEase = tweenType->FindMethod("SetEase");
    ASSERT_NE(setEase, nullptr);
    const std::vector<Value> easeArgs = {Value(static_cast<int>(Ease::Linear))};
    // The returned value can be dropped because SetEase changes the tween behind the handle: the
    // linear halfway value x = 2 below depends on it.
    setEase->Call(tween, easeArgs);
    runtime.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(t->position().x, 2.0f);

    // The completion callback from a script function, and DOTween.Kill by target.
    int completions = 0;
    const MethodInfo* onComplete = tweenType->FindMethod("OnComplete");
    ASSERT_NE(onComplete, nullptr);
    const std::vector<Value> callback = {ToValue(TweenCallback([&] { ++completions; }))};
    onComplete->Call(tween, callback);
    const MethodInfo* kill = r.FindByScriptPath("Host.Engine.DOTween")->FindStaticMethod("Kill");
    ASSERT_NE(kill, nullptr);
    // The second argument asks for completion before the kill: x jumps from 2 to the end value 4
    // and the callback runs once. The call returns 1, the number of tweens killed.
    const std::vector<Value> killArgs = {Value(static_cast<Object*>(t)), Value(true)};
    EXPECT_EQ(kill->Call(Value(), killArgs).AsInt(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(t->position().x, 4.0f);
}

}  // namespace
