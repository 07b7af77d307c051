// The skeletal, animator and particle helpers: drawing orders, showing and fading effects,
// the multiplier label's flight, animation events reaching a callback, the particle
// group's replay and the two-stage path animation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlyTestSupport.h"
#include "effects/AnimatorEvent.h"
#include "effects/EffectLayer.h"
#include "effects/EffectsTypes.h"
#include "effects/FlyTool.h"
#include "effects/ParMove.h"
#include "effects/SkelecionGraphicUtil.h"
#include "effects/SkeletonParam.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/Asset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace {

using Engine::ParticleSystem;
using Engine::SceneObject;
using Engine::Vector3;

// Each test attaches a helper component to the fixture's flyer or to an object of its own, calls
// it, and reads the result back from the engine components it drives. Tests step time with Frames,
// and the expected values work out to 0.1 s a frame. A check made before the next Frames sees what
// a call does at once; a later one sees what the tweens and particle systems have done since.
// Counter() hands out a callback that raises calls, which shows whether a completion ran. This
// skeleton must keep three animations, because the pause test derives its track numbers from that
// count.
constexpr const char* kSkeleton = R"({"animations": {"idle": {"duration": 1}, "win": {"duration": 0.5},
    "big_win": {"duration": 2}}})";

// Helpers shared by the tests below, on top of the flyer object, the log and the frame stepping
// that FlyFixture brings.
class EffectHelpersTest : public FlyTest::FlyFixture {
protected:
    /// `count` particle systems on objects of their own, playing.
    std::vector<Engine::Ref<ParticleSystem>> Particles(const std::string& prefix, int count) {
        std::vector<Engine::Ref<ParticleSystem>> systems;
        // The index goes into the name, so Particles("Effect", 2) makes Effect0 and Effect1.
        for (int i = 0; i < count; ++i)
            systems.emplace_back(SceneObject::Create(prefix + std::to_string(i))->AddComponent<ParticleSystem>());
        return systems;
    }
    // Reads the drawing orders back in list order. Null entries are left out, so the result can be
    // shorter than the input: {Effect0, null, Effect1} yields two numbers.
    static std::vector<int> Orders(const std::vector<Engine::Ref<ParticleSystem>>& systems) {
        std::vector<int> orders;
        for (const auto& s : systems)
            if (s) orders.push_back(s->renderer()->sortingOrder);
        return orders;
    }

    // The graphic in the track test gets a plain pointer to this data, so ownership stays with the
    // fixture and lasts through the test body.
    std::unique_ptr<Engine::SkeletonData> data = std::make_unique<Engine::SkeletonData>("assets/hero.json", kSkeleton);
};

TEST_F(EffectHelpersTest, SkeletonParamOrdersTheSkeletonItsEffectsAndCanvases) {
    auto* param = flyer->AddComponent<Orvane::SkeletonParam>();
    param->particleSystems = Particles("Effect", 2);
    param->particleSystems.insert(param->particleSystems.begin() + 1, nullptr);  // skipped
    param->particleSystemsHiger = Particles("Higher", 2);
    for (const char* name : {"Canvas0", "Canvas1"})
        param->canvasList.emplace_back(SceneObject::Create(name, nullptr, SceneObject::TransformKind::Rect)
                                           ->AddComponent<Engine::Canvas>());
    param->topCanvasList.emplace_back(
        SceneObject::Create("Top", nullptr, SceneObject::TransformKind::Rect)->AddComponent<Engine::Canvas>());

    param->SetOrderinLayer(10);  // no skeleton yet: the effects still move
    // 10 gives 8 because SetOrderinLayer puts these effects two orders below the value meant for
    // the skeleton, whereas SetOrderinLayerSame further down puts them level with it.
    EXPECT_EQ(Orders(param->particleSystems), (std::vector<int>{8, 8}));
    param->skeletonAnim = SceneObject::Create("Figure")->AddComponent<Engine::SkeletonAnimation>();
    auto* mesh = param->skeletonAnim->GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    param->SetOrderinLayer(10);
    EXPECT_EQ(mesh->sortingOrder, 10);
    EXPECT_EQ(Orders(param->particleSystems), (std::vector<int>{8, 8}));
    param->SetOrderinLayerSame(20);
    EXPECT_EQ(mesh->sortingOrder, 20);
    EXPECT_EQ(Orders(param->particleSystems), (std::vector<int>{20, 20}));
    param->SetEffectLayer(3);
    param->SetEffectHigher(4);
    EXPECT_EQ(Orders(param->particleSystems), (std::vector<int>{3, 3}));
    EXPECT_EQ(Orders(param->particleSystemsHiger), (std::vector<int>{4, 4}));
    // The two effect setters must leave the skeleton at the 20 it was given before.
    EXPECT_EQ(mesh->sortingOrder, 20);
    param->SetCanvasLayer(30);
    param->SetTopCanvas(40);
    EXPECT_EQ(param->canvasList[0]->sortingOrder(), 30);
    EXPECT_EQ(param->canvasList[1]->sortingOrder(), 30);
    EXPECT_EQ(param->topCanvasList[0]->sortingOrder(), 40);
}

TEST_F(EffectHelpersTest, SkeletonParamShowsHidesAndRestartsItsEffects) {
    auto* param = flyer->AddComponent<Orvane::SkeletonParam>();
    param->particleSystems = Particles("Effect", 2);
    param->particleSystemsHiger = Particles("Higher", 1);
    Frames(3);
    ParticleSystem* effect = param->particleSystems[0].Get();
    ParticleSystem* higher = param->particleSystemsHiger[0].Get();
    ASSERT_TRUE(effect->isPlaying());
    ASSERT_GT(effect->time(), 0.0f);

    param->HideEffect();
    EXPECT_FALSE(effect->sceneObject()->activeSelf());
    EXPECT_TRUE(higher->sceneObject()->activeSelf()) << "the higher effects are apart";
    param->ShowEffect();
    EXPECT_TRUE(effect->sceneObject()->activeSelf());
    param->HideHigherEffect();
    EXPECT_FALSE(higher->sceneObject()->activeSelf());
    param->ShowHigherEffect();
    EXPECT_TRUE(higher->sceneObject()->activeSelf());

    // Moves the particle time on again, so that the exact zero checked below comes from the
    // restart and not from systems that never advanced.
    Frames(3);
    param->ReShowEffect();
    param->ReShowHigerEffect();
    for (ParticleSystem* s : {effect, param->particleSystems[1].Get(), higher}) {
        EXPECT_TRUE(s->sceneObject()->activeSelf());
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f) << "restarted";
    }
}

TEST_F(EffectHelpersTest, SkeletonParamFadesAndTintsTheSkeleton) {
    auto* param = flyer->AddComponent<Orvane::SkeletonParam>();
    param->SetSkeletonAlpha(1, 0, 0.2f, Engine::Ease::Linear, Counter());
    param->SetSkeletonColorGray();
    // Five frames (0.5 s) outlast the 0.2 s fade, so a callback that merely came at the fade's end
    // would be noticed too.
    Frames(5);
    EXPECT_EQ(calls, 0) << "without a skeleton nothing happens";

    param->skeletonAnim = SceneObject::Create("Figure")->AddComponent<Engine::SkeletonAnimation>();
    // Held by reference, so the later reads see what the fade and the tints do to the component's
    // own skeleton.
    Engine::Skeleton& skeleton = *param->skeletonAnim->skeleton();
    param->SetSkeletonAlpha(0.2f, 1.0f, 0.4f, Engine::Ease::Linear, Counter());
    EXPECT_FLOAT_EQ(skeleton.a, 0.2f) << "at once";
    // 0.2 s of the 0.4 s fade: 0.2 + 0.8 * 0.5 = 0.6.
    Frames(2);
    EXPECT_NEAR(skeleton.a, 0.6f, 1e-4);
    Frames(3);
    EXPECT_FLOAT_EQ(skeleton.a, 1.0f);
    EXPECT_EQ(calls, 1);
    param->SetSkeletonAlpha(1.0f, 0.5f, 0.1f, Engine::Ease::Linear, nullptr);  // a missing callback is fine
    Frames(2);
    EXPECT_FLOAT_EQ(skeleton.a, 0.5f);

    // The last fade left alpha at 0.5, yet the expected grey has alpha 1: a tint replaces the
    // whole colour and so also undoes a fade.
    param->SetSkeletonColorGray();
    EXPECT_EQ(skeleton.GetColor(), Engine::Color(0.5f, 0.5f, 0.5f, 1));
    param->SetSkeletonColorWhite();
    EXPECT_EQ(skeleton.GetColor(), Engine::Color::white);
}

TEST_F(EffectHelpersTest, EffectLayerOrdersAndReplaysItsParticleSystems) {
    auto* layer = flyer->AddComponent<Orvane::EffectLayer>();
    layer->particleSystems = Particles("Layer", 3);
    // With true, each system gets the base order plus its index, here 5 + 0, 5 + 1 and 5 + 2; with
    // false they share the base.
    layer->SetOrderinLayer(5, true);
    EXPECT_EQ(Orders(layer->particleSystems), (std::vector<int>{5, 6, 7}));
    layer->SetOrderinLayer(5, false);
    EXPECT_EQ(Orders(layer->particleSystems), (std::vector<int>{5, 5, 5}));
    layer->particleSystems[1] = nullptr;  // skipped, keeps its place in the numbering
    layer->SetOrderinLayer(1, true);
    // Index 2 gives 1 + 2 = 3. Numbering only the systems that are present would give 2.
    EXPECT_EQ(layer->particleSystems[2]->renderer()->sortingOrder, 3);

    // A fresh list without the null entry, since the loops below dereference each element.
    layer->particleSystems = Particles("Replay", 3);
    Frames(3);
    layer->Play(false);
    for (const auto& s : layer->particleSystems) EXPECT_GE(s->clearCount(), 1) << "cleared";
    EXPECT_TRUE(layer->particleSystems[0]->isPlaying());
    EXPECT_EQ(layer->particleSystems[0]->time(), 0.0f);
    EXPECT_TRUE(layer->particleSystems[1]->isStopped()) << "only the first one restarts";
    EXPECT_TRUE(layer->particleSystems[2]->isStopped());
    // Takes the first system, which is already playing, past time zero, so the zero after
    // Play(true) shows that a running system is restarted as well.
    Frames(2);
    layer->Play(true);
    for (const auto& s : layer->particleSystems) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
    }
}

TEST_F(EffectHelpersTest, SkelecionGraphicUtilFliesTheLabelHomeAndEmptiesItBeforeTheCallback) {
    SceneObject* root = SceneObject::Create("Multiplier", nullptr, SceneObject::TransformKind::Rect);
    SceneObject* fly = SceneObject::Create("Fly", root->transform(), SceneObject::TransformKind::Rect);
    auto* tool = fly->AddComponent<Orvane::FlyTool>();
    SceneObject* labelObject = SceneObject::Create("Times", fly->transform(), SceneObject::TransformKind::Rect);
    labelObject->SetActive(false);  // found while hidden too
    auto* label = labelObject->AddComponent<Engine::RichTextLabel>();
    // Added last on purpose: both references are checked right after this line, so the label and
    // the fly tool must already be in the hierarchy when the component is attached.
    auto* util = root->AddComponent<Orvane::SkelecionGraphicUtil>();
    ASSERT_EQ(util->times.Get(), label);
    ASSERT_EQ(util->flyTool.Get(), tool);

    util->SetTimes("x5");
    EXPECT_EQ(label->text(), "x5");
    // A non-zero offset makes the label's return to (0, 0, 0) visible.
    label->transform()->SetLocalPosition(Vector3(3, 4, 0));
    fly->transform()->SetPosition(Vector3(-2, 1, 0));
    const Vector3 target(6, 6, 0);
    // This position and the "unset" text below are values the landing does not produce, so they
    // would show up in the checks if the callback never ran.
    Vector3 labelAtCallback(9, 9, 9);
    std::string textAtCallback = "unset";
    // The state is sampled inside the callback because the order is the point: the label is moved
    // home and emptied first, so a text that the caller sets in its callback is not wiped by that
    // step.
    util->FlyPos(target, 0.3f, [&] {
        ++calls;
        labelAtCallback = label->transform()->localPosition();
        textAtCallback = label->text();
        EXPECT_EQ(fly->transform()->position(), target);
    });
    Frames(1);
    EXPECT_NE(fly->transform()->position(), Vector3(-2, 1, 0)) << "flies from where the fly tool is";
    EXPECT_EQ(label->text(), "x5");
    // Five frames in all, 0.5 s, outlast the 0.3 s flight.
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(labelAtCallback, Vector3(0, 0, 0));
    EXPECT_EQ(textAtCallback, "");

    // Without a fly tool: an error and no flight.
    auto* lone = SceneObject::Create("Lone")->AddComponent<Orvane::SkelecionGraphicUtil>();
    lone->FlyPos(target, 0.1f, Counter());
    Frames(3);
    // Still the 1 from the first flight; a callback from the lone helper would make it 2.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no FlyTool"), 1u);
}

TEST_F(EffectHelpersTest, SkelecionGraphicUtilPlaysOnTrackOneAndPausesEveryTrack) {
    auto* util = flyer->AddComponent<Orvane::SkelecionGraphicUtil>();
    util->PlaySkeletonAnimation("win");
    EXPECT_TRUE(log.Contains("skelecionGraphic == null"));
    util->PauseSkeletonAnimation();  // nothing to pause

    auto* graphic = SceneObject::Create("Figure", nullptr, SceneObject::TransformKind::Rect)
                        ->AddComponent<Engine::SkeletonGraphic>();
    graphic->SetSkeletonDataAsset(data.get());
    util->skelecionGraphic = graphic;
    Engine::AnimationState& state = *graphic->animationState();
    // An animation on track 0 shows that playing on track 1 leaves it alone, and gives the pause
    // two busy tracks to empty.
    state.SetAnimation(0, "idle", true);
    util->PlaySkeletonAnimation("win");
    ASSERT_NE(state.GetCurrent(1), nullptr);
    EXPECT_EQ(state.GetCurrent(1)->AnimationName(), "win");
    EXPECT_TRUE(state.GetCurrent(1)->Loop);
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "idle") << "track 0 untouched";

    // Pausing puts an empty animation on each track from 0 to the animation count, inclusive.
    // Three animations give tracks 0 to 3, four in all, although only 0 and 1 were in use before.
    util->PauseSkeletonAnimation();
    EXPECT_EQ(state.TracksCount(), 4) << "tracks 0 up to and including the animation count (3)";
    for (int track = 0; track <= 3; ++track) {
        ASSERT_NE(state.GetCurrent(track), nullptr) << track;
        EXPECT_TRUE(state.GetCurrent(track)->IsEmptyAnimation()) << track;
    }
}

TEST_F(EffectHelpersTest, AnimatorEventsReachTheCallback) {
    Orvane::RegisterEffectsTypes();  // the animator finds the receiver's method through the registry
    auto* animator = flyer->AddComponent<Engine::Animator>();
    Engine::AnimationClip clip;
    clip.name = "show";
    clip.length = 0.5f;
    // Each event holds its time, the name of the method to call and the string to pass. Both times
    // lie within the 0.6 s that the six frames below cover.
    clip.events = {{0.1f, "Event", "hit"}, {0.3f, "Event", "end"}};
    animator->clips = {clip};
    auto* events = flyer->AddComponent<Orvane::AnimatorEvent>();
    events->Event("before anyone listens");  // no callback set: nothing happens
    std::vector<std::string> names;
    events->OnEvent = [&](const std::string& name) { names.push_back(name); };
    animator->Play("show", 0, 0.0f);
    Frames(6);
    // The text sent before a callback was set is absent: such an event is dropped, not kept for a
    // later listener.
    EXPECT_EQ(names, (std::vector<std::string>{"hit", "end"}));
}

// With the times set below, the burst runs from 0 to 0.4 s after Play, the wait ends at 0.6 s and
// the flight lands at 0.9 s.
TEST_F(EffectHelpersTest, ParMoveBurstsAlongItsPointsThenFliesToTheTarget) {
    auto* move = flyer->AddComponent<Orvane::ParMove>();
    tf()->SetPosition(Vector3(1, 1, 0));
    for (const Vector3& p : {Vector3(2, 3, 0), Vector3(4, 5, 0)}) {
        SceneObject* point = SceneObject::Create("Point");
        // The points have no parent, so their local positions are also the world positions
        // expected in path.
        point->transform()->SetLocalPosition(p);
        move->bornFlayPonts.emplace_back(point->transform());
    }
    move->bornFlayPonts.insert(move->bornFlayPonts.begin(), nullptr);  // skipped
    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetLocalPosition(Vector3(-6, 0, 2));
    move->target = target->transform();
    move->bornTweenTime = 0.4f;
    move->delayFly = 0.6f;
    move->flyTweenTime = 0.3f;
    move->bornTweenEase = move->flayTweenEase = Engine::Ease::Linear;
    Frames(1);  // started: the start position is kept
    // Moving away after the first frame shows that Play goes back to the position kept then, not
    // to the current one.
    tf()->SetPosition(Vector3(7, 7, 7));

    // Play itself resets position and scale and rebuilds path from the points that are not null,
    // so all three can be checked before a frame has passed.
    move->Play(nullptr);
    EXPECT_EQ(tf()->position(), Vector3(1, 1, 0));
    EXPECT_EQ(tf()->localScale(), Vector3(0.1f, 0.1f, 1));
    EXPECT_EQ(move->path, (std::vector<Vector3>{{2, 3, 0}, {4, 5, 0}}));
    Frames(2);
    EXPECT_GT(tf()->localScale().x, 0.1f);
    EXPECT_LT(tf()->localScale().x, 1.0f);
    // 0.5 s after Play: the burst ended at 0.4 s and the flight is not due until 0.6 s.
    Frames(3);
    EXPECT_EQ(tf()->position(), Vector3(4, 5, 0)) << "the burst ends on its last point";
    EXPECT_EQ(tf()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(move->flyTweenPath, nullptr) << "still waiting";
    // 0.7 s after Play. Counted from the burst's end, the wait would last until 1.0 s and
    // flyTweenPath would still be null here.
    Frames(2);  // the wait (counted from the burst's start) is over: the flight has started
    ASSERT_NE(move->flyTweenPath, nullptr);
    EXPECT_FALSE(move->bornTweenPath->IsActive());
    // 1.2 s after Play, well past the landing at 0.9 s.
    Frames(5);
    EXPECT_EQ(tf()->position(), Vector3(-6, 0, 2));

    // A new Play during the flight starts over from the start position.
    move->Play(nullptr);
    // 0.7 s into the second run, which is inside the flight's span from 0.6 to 0.9 s.
    Frames(7);
    // A copy of the handle keeps the old flight within reach after the next Play, so the test can
    // see that it was stopped.
    const auto flight = move->flyTweenPath;
    ASSERT_TRUE(flight && flight->IsActive());
    move->Play(nullptr);
    EXPECT_FALSE(flight->IsActive());
    EXPECT_EQ(tf()->position(), Vector3(1, 1, 0));
    EXPECT_EQ(tf()->localScale(), Vector3(0.1f, 0.1f, 1));
    Frames(5);
    EXPECT_EQ(tf()->position(), Vector3(4, 5, 0));
    EXPECT_EQ(tf()->localScale(), Vector3(1, 1, 1)) << "the earlier scale tween is gone";
    // 1.5 s after the last Play: the restarted run goes through its wait and flight to the end,
    // undisturbed by the one it replaced.
    Frames(10);
    EXPECT_EQ(tf()->position(), Vector3(-6, 0, 2));
}

}  // namespace
