// The skeletal-animation stand-ins: tracks with named animations, empty animations with
// a mix time, unknown names, skeleton colour and alpha, and the data asset format.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using Engine::SkeletonData;
using Engine::SkeletonGraphic;
using Engine::TrackEntry;

// The names are not in alphabetical order, so a list that came back sorted would be noticed. The
// durations are short multiples of the 0.25 s step used below.
constexpr const char* kHero = R"({"skeleton": {"version": "1"},
    "animations": {"idle": {"duration": 1.0}, "win": {"duration": 0.5}, "big_win": {"duration": 2}}})";

// The fixture owns the skeleton data and hands the graphic a raw pointer to it. The data is built
// by its member initializer, before SetUp passes it on.
struct AnimSkeletonTest : RuntimeTest {
    void SetUp() override {
        graphic = SceneObject::Create("Hero", Engine::SceneObject::TransformKind::Rect)->AddComponent<SkeletonGraphic>();
        graphic->SetSkeletonDataAsset(hero.get());
    }
    // The state is fetched again on each call rather than kept, so tests may change the data asset
    // between calls.
    Engine::AnimationState& state() { return *graphic->animationState(); }

    std::unique_ptr<SkeletonData> hero = std::make_unique<SkeletonData>("assets/skeletons/hero.json", kHero);
    SkeletonGraphic* graphic = nullptr;
};

TEST_F(AnimSkeletonTest, DataListsTheAnimationsInOrder) {
    const auto data = graphic->GetSkeletonData();
    EXPECT_EQ(data->animationCount(), 3);
    EXPECT_EQ(data->animationNames(), (std::vector<std::string>{"idle", "win", "big_win"}));
    ASSERT_NE(data->FindAnimation("big_win"), nullptr);
    EXPECT_FLOAT_EQ(data->FindAnimation("big_win")->duration, 2.0f);
}

TEST_F(AnimSkeletonTest, LoopingTrackPlaysOnAndCompletesEveryLoop) {
    int completions = 0;
    state().Complete = [&](std::shared_ptr<TrackEntry> e) {
        EXPECT_EQ(e->AnimationName(), "win");
        ++completions;
    };
    const auto entry = state().SetAnimation(1, "win", true);
    EXPECT_EQ(state().GetCurrent(1), entry);
    // Using track 1 leaves track 0 without an entry; tracks are independent slots, not a queue.
    EXPECT_EQ(state().GetCurrent(0), nullptr);
    EXPECT_EQ(entry->TrackIndex(), 1);
    EXPECT_TRUE(entry->Loop);
    runtime.StepFrames(6, 0.25f);  // three loops of 0.5 s
    EXPECT_EQ(state().GetCurrent(1), entry);
    // Track time runs on across loops instead of wrapping: 6 steps of 0.25 s give 1.5 s, which is
    // three times the 0.5 s duration and so three completions.
    EXPECT_NEAR(entry->TrackTime(), 1.5f, 1e-5);
    EXPECT_EQ(completions, 3);
}

TEST_F(AnimSkeletonTest, NonLoopingTrackCompletesOnceAndStays) {
    int completions = 0;
    state().Complete = [&](std::shared_ptr<TrackEntry>) { ++completions; };
    const auto entry = state().SetAnimation(0, "win", false);
    runtime.Step(0.25f);
    EXPECT_FALSE(entry->IsComplete());
    // By now 1.25 s have passed, two and a half times the duration. The callback must still have
    // run once, and the finished entry stays current on its track.
    runtime.StepFrames(4, 0.25f);
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(state().GetCurrent(0), entry);
}

TEST_F(AnimSkeletonTest, EmptyAnimationMixesTheTrackOut) {
    state().SetAnimation(0, "idle", true);
    state().SetAnimation(2, "idle", true);
    const auto empty = state().SetEmptyAnimation(0, 0.5f);
    EXPECT_TRUE(empty->IsEmptyAnimation());
    EXPECT_EQ(empty->AnimationName(), "<empty>");
    EXPECT_FLOAT_EQ(empty->MixDuration, 0.5f);
    state().SetEmptyAnimation(2, 0.0f);
    // Half of track 0's 0.5 s mix has passed after this step, so its empty entry is still current;
    // the second step completes the mix and clears the track.
    runtime.Step(0.25f);
    EXPECT_EQ(state().GetCurrent(0), empty);    // still mixing out
    EXPECT_EQ(state().GetCurrent(2), nullptr);  // mix time 0: empty at the next update
    runtime.Step(0.25f);
    EXPECT_EQ(state().GetCurrent(0), nullptr);
}

TEST_F(AnimSkeletonTest, PauseThenPlayOnTrackOneAsTheSymbolsDo) {
    state().SetAnimation(0, "idle", true);
    const int count = graphic->GetSkeletonData()->animationCount();
    // The bound is inclusive: with 3 animations the loop touches tracks 0 to 3, which is why
    // TracksCount is 4 below. SetAnimation then replaces the empty entry on track 1 before any
    // update runs, so that track survives the step while the others clear.
    for (int track = 0; track <= count; ++track) state().SetEmptyAnimation(track, 0.0f);
    state().SetAnimation(1, "big_win", true);
    EXPECT_EQ(state().TracksCount(), 4);
    runtime.Step(0.1f);
    EXPECT_EQ(state().GetCurrent(0), nullptr);
    ASSERT_NE(state().GetCurrent(1), nullptr);
    EXPECT_EQ(state().GetCurrent(1)->AnimationName(), "big_win");
    EXPECT_EQ(state().GetCurrent(3), nullptr);
}

TEST_F(AnimSkeletonTest, AnUnknownNameRaisesAndLeavesTheTrack) {
    const auto idle = state().SetAnimation(1, "idle", true);
    // A try block is used rather than EXPECT_THROW because the message must name the missing
    // animation. The lookup has to fail before the track is changed, since the idle entry is
    // expected to be current afterwards.
    try {
        state().SetAnimation(1, "Win", true);  // names are exact
        FAIL() << "no error";
    } catch (const Engine::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("Animation not found: Win"), std::string::npos) << e.what();
    }
    EXPECT_EQ(state().GetCurrent(1), idle);
    EXPECT_THROW(state().SetAnimation(-1, "idle", true), Engine::ArgumentError);
    // Without any data every name is unknown.
    graphic->SetSkeletonDataAsset(nullptr);
    // Removing the data also drops the entries that were playing from it.
    EXPECT_EQ(state().GetCurrent(1), nullptr);
    EXPECT_THROW(state().SetAnimation(0, "idle", true), Engine::ArgumentError);
}

TEST_F(AnimSkeletonTest, SkeletonColourAndAlpha) {
    Engine::Skeleton& skeleton = *graphic->skeleton();
    EXPECT_EQ(skeleton.GetColor(), Engine::Color(1, 1, 1, 1));
    skeleton.SetColor(Engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(skeleton.r, 0.5f);
    // The public channel fields and GetColor share one value, so writing a alone changes just the
    // alpha of the colour read back.
    skeleton.a = 0.25f;
    EXPECT_EQ(skeleton.GetColor(), Engine::Color(0.5f, 0.5f, 0.5f, 0.25f));
}

TEST_F(AnimSkeletonTest, WorldSkeletonStartsItsAnimationAndHasAMeshRenderer) {
    SceneObject* object = SceneObject::Create("Dragon");
    // The object is inactive while the component is set up, so the starting animation and its loop
    // flag are in place before activation starts the track.
    object->SetActive(false);
    auto* anim = object->AddComponent<Engine::SkeletonAnimation>();
    anim->SetSkeletonDataAsset(hero.get());
    anim->startingAnimation = "idle";
    anim->startingLoop = true;
    object->SetActive(true);
    ASSERT_NE(object->GetComponent<Engine::MeshRenderer>(), nullptr);
    const auto entry = anim->animationState()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), "idle");
    anim->timeScale = 2.0f;
    runtime.Step(0.25f);
    // The component's time scale multiplies the frame step: 0.25 s at scale 2 advances the track
    // by 0.5 s.
    EXPECT_NEAR(entry->TrackTime(), 0.5f, 1e-6);
}

TEST_F(AnimSkeletonTest, MalformedDataLogsAndHasNoAnimations) {
    // Each row pairs a JSON text with a fragment of the error it must log. The last row is cut off
    // mid-object, and its message is recognised by the asset path.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{\"animations\": [1]}", "\"animations\" is not an object"},
        {"{\"animations\": {\"a\": {\"duration\": -1}}}", "animation 'a' has no valid duration"},
        {"{\"animations\": {\"a\": 3}}", "animation 'a' is not an object"},
        {"[]", "a skeleton is a JSON object"},
        {"{\"animations\": ", "skeleton 'assets/skeletons/bad.json'"},
    };
    for (const auto& c : cases) {
        SkeletonData bad("assets/skeletons/bad.json", c.json);
        // A new capture for each row keeps the expected count of one from including errors of
        // earlier rows.
        Engine::ScopedLogCapture cap;
        graphic->SetSkeletonDataAsset(&bad);
        EXPECT_EQ(cap.Count(Engine::LogLevel::Error, c.message), 1u) << c.json;
        EXPECT_EQ(graphic->GetSkeletonData()->animationCount(), 0) << c.json;
        // The data is a local of this iteration, so the graphic must let go of its pointer before
        // the data is destroyed.
        graphic->SetSkeletonDataAsset(nullptr);
    }
}

}  // namespace
}  // namespace EngineTest
