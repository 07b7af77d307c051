/*
 * Covers calling behaviour methods by name: delayed and repeating invokes, tasks started by name,
 * and components added by reflected type. All of these look the method or type up in the registry,
 * so the test behaviour must be registered before it is used; SetUp does that and then creates one
 * instance. Each call stores the frame number it ran in, which lets the tests compare exact
 * schedules instead of just counting calls.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/tasks/InvokeScheduler.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using Engine::Time;

class Ticker : public Engine::Behaviour {
public:
    std::vector<int> ticks;  // frame numbers of the calls
    std::vector<int> tocks;
    void Tick() { ticks.push_back(Time::frameCount()); }
    void Tock() { tocks.push_back(Time::frameCount()); }
    void WithArg(int) {}
    Engine::Task Blink() {
        // Negated so that entries from the task can't be mistaken for those of Tick, which shares
        // this list.
        ticks.push_back(-Time::frameCount());
        co_await Engine::NextFrame{};
        ticks.push_back(-Time::frameCount());
    }
};

void RegisterTicker() {
    auto& r = Engine::Registry::Instance();
    // SetUp comes here before each test, so the type is added only when BeginModule accepts the
    // module name.
    if (!r.BeginModule("tests.invoke")) return;
    r.Add<Ticker>("EngineTest::Ticker", Engine::TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Ticker>())
        .Method("Tick", &Ticker::Tick)
        .Method("Tock", &Ticker::Tock)
        .Method("WithArg", &Ticker::WithArg)
        .Method("Blink", &Ticker::Blink);
}

struct InvokeTest : RuntimeTest {
    void SetUp() override {
        RegisterTicker();
        ticker = SceneObject::Create("T")->AddComponent<Ticker>();
    }
    Ticker* ticker = nullptr;
};

TEST_F(InvokeTest, InvokeCallsOnceAfterTheDelay) {
    ticker->Invoke("Tick", 0.05f);
    EXPECT_TRUE(ticker->IsInvoking("Tick"));
    runtime.StepFrames(6, 0.01f);
    // At 0.01 s a frame, a 0.05 s delay falls due in frame 5. The sixth frame shows that the call
    // isn't repeated.
    EXPECT_EQ(ticker->ticks, std::vector<int>{5});
    EXPECT_FALSE(ticker->IsInvoking());
}

TEST_F(InvokeTest, InvokeRepeatingUntilCancelled) {
    ticker->InvokeRepeating("Tick", 0.02f, 0.03f);
    ticker->InvokeRepeating("Tock", 0.0f, 0.05f);
    runtime.StepFrames(8, 0.01f);
    // First due at 0.02 s, then every 0.03 s: 0.02, 0.05 and 0.08 s are frames 2, 5 and 8.
    EXPECT_EQ(ticker->ticks, (std::vector<int>{2, 5, 8}));
    ticker->CancelInvoke("Tick");
    EXPECT_FALSE(ticker->IsInvoking("Tick"));
    EXPECT_TRUE(ticker->IsInvoking("Tock"));
    runtime.StepFrames(4, 0.01f);
    EXPECT_EQ(ticker->ticks.size(), 3u);
    // A zero delay still waits for the next frame. Later calls are timed from the due time, not
    // from the frame that ran the first: 0, 0.05 and 0.10 s give frames 1, 5 and 10, not 1, 6 and
    // 11.
    EXPECT_EQ(ticker->tocks, (std::vector<int>{1, 5, 10}));
    ticker->CancelInvoke();
    runtime.StepFrames(10, 0.01f);
    EXPECT_EQ(ticker->tocks.size(), 3u);
}

TEST_F(InvokeTest, InvocationsEndWithTheirObject) {
    ticker->InvokeRepeating("Tick", 0.0f, 0.01f);
    runtime.Step(0.01f);
    Engine::Destroy(ticker->sceneObject());
    runtime.StepFrames(3, 0.01f);
    EXPECT_EQ(runtime.invokes().IsScheduled(*ticker), false);
}

TEST_F(InvokeTest, BadNamesAreRejectedAtTheCall) {
    EXPECT_THROW(ticker->Invoke("", 1.0f), Engine::ArgumentError);
    EXPECT_THROW(ticker->Invoke("Nope", 1.0f), Engine::NotFoundError);
    EXPECT_THROW(ticker->Invoke("WithArg", 1.0f), Engine::NotFoundError) << "only methods without parameters";
    // A repeat interval of zero is refused, although a first delay of zero is fine.
    EXPECT_THROW(ticker->InvokeRepeating("Tick", 0.0f, 0.0f), Engine::ArgumentError);
    try {
        ticker->Invoke("Nope", 1.0f);
    } catch (const Engine::NotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Nope"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Ticker"), std::string::npos);
    }
}

TEST_F(InvokeTest, TaskMethodsStartByName) {
    Engine::TaskHandle h = ticker->StartTask("Blink");
    // The body runs up to its first co_await inside StartTask itself, before any frame, so it
    // records frame 0.
    EXPECT_EQ(ticker->ticks, std::vector<int>{0});
    runtime.Step(0.01f);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(ticker->ticks, (std::vector<int>{0, -1}));
    EXPECT_THROW(ticker->StartTask(""), Engine::ArgumentError);
    EXPECT_THROW(ticker->StartTask("Missing"), Engine::NotFoundError);
    // The name is found here, so the error is about the argument and not about a missing method.
    EXPECT_THROW(ticker->StartTask("Tick"), Engine::ArgumentError) << "Tick returns no task";
}

TEST_F(InvokeTest, ComponentsAddByReflectedType) {
    SceneObject* o = SceneObject::Create("O");
    Engine::Component* c = o->AddComponent(Engine::TypeOf<Ticker>());
    EXPECT_NE(dynamic_cast<Ticker*>(c), nullptr);
    EXPECT_EQ(o->GetComponent<Ticker>(), c);
    EXPECT_THROW(o->AddComponent(Engine::TypeOf<Engine::Transform>()), Engine::NotFoundError);
}

}  // namespace
}  // namespace EngineTest
