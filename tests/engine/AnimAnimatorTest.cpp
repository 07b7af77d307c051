// The animator stand-in: states played by name, per-layer state info, and animation
// events calling named methods on the object's components at the frame they are passed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/templates/Instantiate.h"

namespace EngineTest {
namespace {

using Engine::AnimationClip;
using Engine::AnimationEvent;
using Engine::Animator;
using Engine::SceneObject;
using Engine::Time;

using Call = std::pair<int, std::string>;  // frame, what

/// Receives animation events as the scripts' forwarding component does.
class EventReceiver : public Engine::Behaviour {
public:
    // Each entry pairs the frame number at the moment of the call with a text naming the method
    // and its argument. The tests compare the whole list, so the order, the frame and the argument
    // of each call are all checked.
    std::vector<Call> calls;
    // Optional hook that only Event runs, after the call has been recorded, so the hook can read
    // calls.back() to see which event it is reacting to.
    std::function<void()> onEvent;
    void Event(const std::string& name) {
        calls.emplace_back(Time::frameCount(), "Event:" + name);
        if (onEvent) onEvent();
    }
    void Ping() { calls.emplace_back(Time::frameCount(), "Ping"); }
    void Count(int n) { calls.emplace_back(Time::frameCount(), "Count:" + std::to_string(n)); }
};

void RegisterReceiver() {
    auto& r = Engine::Registry::Instance();
    // SetUp calls this before each test of the fixture, while the registry is shared by the whole
    // process. The early return keeps the type from being added again once the module name has
    // been taken.
    if (!r.BeginModule("tests.anim.animator")) return;
    // Templates find the component by this type name, and animation events find its methods by the
    // names given below. An event whose functionName is not registered here ends up as a logged
    // error instead of a call.
    r.Add<EventReceiver>("EngineTest::EventReceiver", Engine::TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<EventReceiver>())
        .Method("Event", &EventReceiver::Event, {"eventName"})
        .Method("Ping", &EventReceiver::Ping)
        .Method("Count", &EventReceiver::Count, {"n"});
}

// Only the string parameter can be set here. A test that needs an integer sets intParameter on the
// returned event itself, as the Count event does.
AnimationEvent Ev(float time, std::string function, std::string text = {}) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(function);
    e.stringParameter = std::move(text);
    return e;
}

AnimationClip Clip(std::string name, float length, bool loop, std::vector<AnimationEvent> events, int layer = 0) {
    AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.layer = layer;
    c.events = std::move(events);
    return c;
}

struct AnimAnimatorTest : RuntimeTest {
    // The receiver and the animator sit on the same object because events call methods on the
    // components of the animator's own object. The animator is added without clips, so a test has
    // to assign clips and then call Play, or switch the object off and on, to get a state.
    void SetUp() override {
        RegisterReceiver();
        object = SceneObject::Create("Fx");
        receiver = object->AddComponent<EventReceiver>();
        animator = object->AddComponent<Animator>();
    }
    SceneObject* object = nullptr;
    EventReceiver* receiver = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimAnimatorTest, EventsCallTheNamedMethodWithTheirStringAtTheFrameTheyArePassed) {
    // The events of "show" are listed out of time order on purpose: the expected calls follow
    // their times 0, 0.5 and 1, not their places in the list.
    animator->clips = {Clip("idle", 1.0f, true, {}),
                       Clip("show", 1.0f, false, {Ev(1.0f, "Event", "end"), Ev(0.0f, "Ping"), Ev(0.5f, "Event", "hit")})};
    animator->Play("show", -1, 0.0f);
    runtime.StepFrames(6, 0.25f);
    // Frame 1 covers [0, 0.25], frame 2 (0.25, 0.5], frame 4 (0.75, 1]; nothing after the end.
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Ping"}, {2, "Event:hit"}, {4, "Event:end"}}));
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("show"));
    EXPECT_FALSE(info.IsName("idle"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    // Six steps of 0.25 s make 1.5 s on a clip of length 1, so the normalized time keeps growing
    // past 1 even though the clip does not loop.
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-5);
}

TEST_F(AnimAnimatorTest, LoopingStateFiresItsEventsEveryLoop) {
    animator->clips = {Clip("spin", 0.5f, true, {Ev(0.25f, "Event", "tick"), Ev(0.0f, "Ping")})};
    animator->Play("spin", 0, 0.0f);
    runtime.StepFrames(6, 0.2f);  // 1.2 s: loops start at 0, 0.5, 1.0
    // The frames cover 0.2 s each. The start events at 0, 0.5 and 1.0 fall in frames 1, 3 and 5,
    // and the ticks at 0.25 and 0.75 in frames 2 and 4. Frame 6 ends at 1.2 s, before the next
    // tick at 1.25 s.
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Ping"}, {2, "Event:tick"}, {3, "Ping"}, {4, "Event:tick"},
                                                  {5, "Ping"}}));
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.4f, 1e-4);
    // speed scales the animator's time.
    receiver->calls.clear();
    // At speed 0 the state stands still. Five more frames at normal speed would have passed the
    // tick at 1.25 s, so an empty list shows that no time was added.
    animator->speed = 0.0f;
    runtime.StepFrames(5, 0.2f);
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(AnimAnimatorTest, PlayRestartsFromTheStartAndKeepsAPlayingStateByDefault) {
    animator->clips = {Clip("show", 1.0f, false, {Ev(0.1f, "Ping")})};
    animator->Play("show", -1, 0.0f);
    runtime.StepFrames(4, 0.25f);
    ASSERT_EQ(receiver->calls.size(), 1u);
    // Leaving out the time keeps the running state where it is, at 1.0 s, so the event at 0.1 s is
    // not passed a second time. Giving 0.0f explicitly, as below, rewinds it, and the event fires
    // again in frame 6.
    animator->Play("show");  // already the state: goes on
    runtime.Step(0.25f);
    EXPECT_EQ(receiver->calls.size(), 1u);
    animator->Play("show", -1, 0.0f);  // from the start again
    runtime.Step(0.25f);
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Ping"}, {6, "Ping"}}));
    // From a normalized time: events before it do not fire.
    animator->Play("show", 0, 0.5f);
    runtime.Step(0.25f);
    EXPECT_EQ(receiver->calls.size(), 2u);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5);
}

TEST_F(AnimAnimatorTest, LayersPlayTheirOwnStatesAndDefaultsStartOnEnable) {
    // Default states start when the animator is enabled, so the clips are assigned while the
    // object is inactive. On activation each layer takes its first listed clip: "base" on layer 0,
    // and "overlay" rather than "flash" on layer 1.
    object->SetActive(false);
    animator->clips = {Clip("base", 2.0f, true, {}), Clip("overlay", 1.0f, false, {}, 1),
                       Clip("flash", 1.0f, false, {Ev(0.0f, "Event", "flash")}, 1)};
    object->SetActive(true);
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("base"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("overlay"));
    animator->Play("flash");  // layer -1: the layer that has it
    runtime.Step(0.5f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("base"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("flash"));
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Event:flash"}}));
    EXPECT_THROW(animator->GetCurrentAnimatorStateInfo(2), Engine::ArgumentError);
    Engine::ScopedLogCapture cap;
    // A state that is not on the requested layer gives a warning, and the layer keeps its current
    // state. Asking for info on a layer that does not exist throws instead.
    animator->Play("flash", 0);  // not on layer 0
    EXPECT_EQ(cap.Count(Engine::LogLevel::Warning, "no state 'flash' on layer 0"), 1u);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("base"));
}

TEST_F(AnimAnimatorTest, ParametersFollowTheReceiverSignatureAndMissingReceiversAreLogged) {
    AnimationEvent count = Ev(0.0f, "Count");
    count.intParameter = 7;
    // All three events lie at time 0 and run in list order. Count takes an int and gets 7, Ping
    // takes nothing so its string is dropped, and the unknown "Nobody" logs one error without
    // stopping the Ping after it.
    animator->clips = {Clip("a", 1.0f, false, {count, Ev(0.0f, "Nobody"), Ev(0.0f, "Ping", "ignored")})};
    Engine::ScopedLogCapture cap;
    animator->Play("a", -1, 0.0f);
    runtime.Step(0.1f);
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Count:7"}, {1, "Ping"}}));
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "AnimationEvent 'Nobody'"), 1u);
}

TEST_F(AnimAnimatorTest, AnEventThatStartsAnotherStateEndsTheOldOnesPass) {
    animator->clips = {Clip("a", 1.0f, false, {Ev(0.1f, "Event", "a1"), Ev(0.2f, "Event", "a2")}),
                       Clip("b", 1.0f, false, {Ev(0.0f, "Event", "b0")})};
    receiver->onEvent = [this] {
        // The check on the name matters because b0 also goes through Event. Without it, b0 would
        // start "b" from the beginning again each time it fired.
        if (receiver->calls.back().second == "Event:a1") animator->Play("b", -1, 0.0f);
    };
    animator->Play("a", -1, 0.0f);
    // The first 0.5 s step covers both a1 at 0.1 and a2 at 0.2, but a1 switches to "b", so a2 is
    // dropped. The event of "b" at time 0 waits for frame 2 and does not fire within the same
    // step.
    runtime.StepFrames(2, 0.5f);
    EXPECT_EQ(receiver->calls, (std::vector<Call>{{1, "Event:a1"}, {2, "Event:b0"}}));
}

TEST_F(AnimAnimatorTest, ClipsAndEventsComeFromTemplates) {
    auto doc = Engine::TemplateDocument::Parse(R"({"name": "Blink", "components": [
        {"type": "EngineTest::EventReceiver"},
        {"type": "Animator", "speed": 2, "clips": [
            {"name": "idle", "length": 1, "loop": true},
            {"name": "show", "length": 0.5, "events": [{"time": 0.25, "functionName": "Event", "stringParameter": "shown"}]}]}]})",
                                               "fx/blink");
    SceneObject* made = Engine::Instantiate(*doc);
    auto* anim = made->GetComponent<Animator>();
    auto* rec = made->GetComponent<EventReceiver>();
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->clips.size(), 2u);
    // Neither clip names a layer, so both are on layer 0, and the first one, "idle", is already
    // running once the template is instantiated.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    anim->Play("show", -1, 0.0f);
    runtime.Step(0.1f);  // speed 2: 0.2 s
    EXPECT_TRUE(rec->calls.empty());
    // The second step takes the animator from 0.2 s to 0.4 s and so passes the event at 0.25 s,
    // which is why the call is recorded in frame 2.
    runtime.Step(0.1f);
    EXPECT_EQ(rec->calls, (std::vector<Call>{{2, "Event:shown"}}));
}

}  // namespace
}  // namespace EngineTest
