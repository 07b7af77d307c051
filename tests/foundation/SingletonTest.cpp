/*
 * Exercises MonoSingleton, which keeps one component per service type in the scene tree, the plain
 * shared_ptr-based Singleton, and the coroutine and DontDestroy helpers. The scene tests use a
 * fixture that owns its Engine::Runtime, while the counters of the test services are static and
 * outlive it, so SetUp resets them. Instance() finds a component or creates one, and the default
 * creation step runs Init and marks the object persistent. Calls to runtime.Step advance a frame,
 * after which the tests check what survived, was freed or has finished.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "foundation/CoroutineConfig.h"
#include "foundation/CoroutineUtil.h"
#include "foundation/FoundationTypes.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "foundation/MonoSingleton.h"
#include "foundation/Singleton.h"

namespace {

using Engine::SceneObject;

struct Counters {
    int init = 0;
    int dispose = 0;
};

// Counts Init and Dispose in static storage, so the numbers can still be read after a component is
// destroyed, and calls from several components add up.
class AudioService : public MonoSingleton<AudioService> {
public:
    static inline Counters counters;
    void Dispose() override { ++counters.dispose; }

protected:
    void Init() override { ++counters.init; }
};

// Overrides nothing; it is a second service type that shows different services sharing one Boot
// parent.
class NetService : public MonoSingleton<NetService> {};

/// Has its own creation handler: the base step (Init, persistence) must not run.
class SelfMade : public MonoSingleton<SelfMade> {
public:
    static constexpr bool kOwnCreationHandler = true;
    static inline int inits = 0;
    static inline int awakes = 0;

protected:
    // This replaces the base Awake without calling it, so Init is not reached from here.
    void Awake() override { ++awakes; }
    void Init() override { ++inits; }
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own Runtime.
// The member is constructed before SetUp runs.
class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioService::counters = {};
        SelfMade::inits = SelfMade::awakes = 0;
    }
    // Walks the object trees of the loaded scenes and counts exact name matches. The persistent
    // scene is appended to the local copy of the list because Boot and its services live there.
    static int CountNamed(const std::string& name) {
        int n = 0;
        auto& scenes = Engine::Runtime::Current().scenes();
        std::vector<Engine::Scene*> all = scenes.loadedScenes();
        all.push_back(&scenes.persistentScene());
        for (auto* s : all)
            for (auto* root : s->GetRootGameObjects())
                root->VisitSubtree(true, [&](const SceneObject& o) {
                    // The comparison binds tighter than the addition, so each match adds 1 and
                    // each other object adds 0.
                    n += o.name() == name;
                    return true;
                });
        return n;
    }
    Engine::Runtime runtime{};
};

TEST_F(SingletonTest, LazyInstancesLiveUnderOnePersistentBoot) {
    AudioService* audio = AudioService::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->sceneObject()->name(), "AudioService");
    EXPECT_EQ(AudioService::Instance(), audio);
    NetService* net = NetService::Instance();
    EXPECT_EQ(CountNamed("Boot"), 1);
    SceneObject* boot = SceneObject::Find("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(audio->transform()->parent(), boot->transform());
    EXPECT_EQ(net->transform()->parent(), boot->transform());
    EXPECT_EQ(boot->scene(), &runtime.scenes().persistentScene());
    EXPECT_EQ(AudioService::counters.init, 1);

    // The source creates no objects; it returns true only for the name Lobby.
    runtime.scenes().AddSceneSource([](const std::string& name, Engine::Scene&) { return name == "Lobby"; });
    runtime.scenes().LoadScene("Lobby");
    runtime.Step(0.02f);
    EXPECT_EQ(AudioService::Instance(), audio) << "services survive scene loads";
}

TEST_F(SingletonTest, ExistingBootIsReused) {
    // Boot exists before the first service asks for it, so the service must attach to this object
    // and not create a second one.
    SceneObject* boot = SceneObject::Create("Boot");
    NetService* net = NetService::Instance();
    EXPECT_EQ(net->transform()->parent(), boot->transform());
    EXPECT_EQ(CountNamed("Boot"), 1);
}

TEST_F(SingletonTest, ComponentAlreadyInTheSceneIsUsedWhereItIs) {
    SceneObject* placed = SceneObject::Create("Placed");
    AudioService* existing = placed->AddComponent<AudioService>();
    EXPECT_EQ(AudioService::Instance(), existing);
    // Finding a placed component creates neither a Boot object nor an object named after the
    // service, and the component stays on its own object.
    EXPECT_EQ(CountNamed("Boot"), 0);
    EXPECT_EQ(CountNamed("AudioService"), 0);
    EXPECT_EQ(placed->scene(), &runtime.scenes().persistentScene()) << "the creation step marks it persistent";

    AudioService* second = SceneObject::Create("Other")->AddComponent<AudioService>();
    EXPECT_NE(second, existing);
    EXPECT_EQ(AudioService::Instance(), existing) << "a newcomer never replaces the instance";
    EXPECT_EQ(AudioService::counters.init, 2) << "Init runs for every created component";
}

TEST_F(SingletonTest, DestroySelfDisposesOnceAndTheNextInstanceIsNew) {
    AudioService* first = AudioService::Instance();
    // The reference tests false once its object is gone, so it can be checked after the free, when
    // the raw pointer must no longer be used.
    Engine::Ref<SceneObject> firstObject(first->sceneObject());
    first->DestroySelf();
    EXPECT_EQ(AudioService::counters.dispose, 1);
    // This is asked within the same frame, while the old object still exists, so Instance() must
    // already have forgotten it. As the old memory is not yet freed, the two addresses cannot
    // coincide by reuse.
    AudioService* second = AudioService::Instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(AudioService::counters.init, 2);
    runtime.Step(0.02f);
    EXPECT_FALSE(firstObject) << "the old object is freed at the end of the frame";
    // Dispose ran inside DestroySelf; the actual freeing must not run it a second time.
    EXPECT_EQ(AudioService::counters.dispose, 1);
    EXPECT_EQ(AudioService::Instance(), second);
}

TEST_F(SingletonTest, OwnCreationHandlerSkipsTheBaseStep) {
    static_assert(SelfMade::HasOwnCreationHandler());
    static_assert(!AudioService::HasOwnCreationHandler());
    SceneObject* root = SceneObject::Create("Root");
    root->AddComponent<SelfMade>();
    EXPECT_EQ(SelfMade::awakes, 1);
    EXPECT_EQ(SelfMade::inits, 0);
    EXPECT_EQ(root->scene(), &runtime.scenes().GetActiveScene()) << "not marked persistent";
    EXPECT_EQ(SelfMade::CurrentInstance(), nullptr) << "only Instance() stores it";
    SelfMade* found = SelfMade::Instance();
    EXPECT_EQ(found, root->GetComponent<SelfMade>());

    found->DestroySelf();
    SelfMade* made = SelfMade::Instance();
    EXPECT_EQ(made->sceneObject()->name(), "SelfMade");
    // Even for an object that Instance() created itself, the base step is skipped, so Init has
    // still not run.
    EXPECT_EQ(SelfMade::inits, 0);
}

class Config : public Singleton<Config> {
public:
    static inline int inits = 0;
    int value = 0;
    void Init() override { ++inits; }
    void Dispose() override {}
};

TEST(PlainSingletonTest, ReleaseForgetsButDoesNotDispose) {
    // The instance is static and may remain from earlier code in the same process. It is released
    // before the counter is reset, so counting starts from a known state.
    Config::Release();
    Config::inits = 0;
    std::shared_ptr<Config> a = Config::Instance();
    a->value = 5;
    EXPECT_EQ(Config::Instance(), a);
    EXPECT_EQ(Config::inits, 1);
    Config::Release();
    std::shared_ptr<Config> b = Config::Instance();
    // The first instance is still held here, so a new one cannot reuse its address.
    EXPECT_NE(b, a);
    EXPECT_EQ(Config::inits, 2);
    EXPECT_EQ(a->value, 5) << "whoever holds the old instance keeps it";
    Config::Release();
}

TEST(CoroutineConfigTest, EachReadIsAFreshTwoElementList) {
    auto a = CoroutineConfig::LuaCallCSharp();
    auto b = CoroutineConfig::LuaCallCSharp();
    ASSERT_EQ(a.size(), 2u);
    // Clearing one list must affect neither the list read earlier nor the one read afterwards.
    a.clear();
    EXPECT_EQ(b.size(), 2u);
    EXPECT_THAT(CoroutineConfig::LuaCallCSharp(),
                ::testing::ElementsAre("Host.Engine.WaitForSeconds", "Host.Engine.WebRequest"));
}

TEST_F(SingletonTest, DontDestroyKeepsItsObjectAcrossSceneLoads) {
    SceneObject* keep = SceneObject::Create("Keep");
    keep->AddComponent<DontDestroy>();
    SceneObject* lose = SceneObject::Create("Lose");
    Engine::Ref<SceneObject> keepRef(keep), loseRef(lose);
    runtime.Step(0.02f);  // DontDestroy acts when it starts
    runtime.scenes().AddSceneSource([](const std::string& name, Engine::Scene&) { return name == "Game_1"; });
    runtime.scenes().LoadScene("Game_1");
    runtime.Step(0.02f);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(loseRef);
}

/// A task runner with one task method that scripts could start by name.
class Effects : public CoroutineUtil {
public:
    std::vector<int> frames;
    // Records the frame number on each side of one suspension, so the two entries show when each
    // half ran.
    Engine::Task Pulse() {
        frames.push_back(Engine::Time::frameCount());
        co_await Engine::NextFrame{};
        frames.push_back(Engine::Time::frameCount());
    }
};

TEST_F(SingletonTest, StartCoroutine1StartsANamedTaskMethod) {
    RegisterFoundationTypes();
    auto& registry = Engine::Registry::Instance();
    // The registry is shared by the whole process, so Effects is added only if BeginModule accepts
    // the module name.
    if (registry.BeginModule("tests.effects"))
        registry.Add<Effects>("Effects", Engine::TypeKind::Class).Base<CoroutineUtil>().Method("Pulse", &Effects::Pulse);
    Effects* effects = SceneObject::Create("Fx")->AddComponent<Effects>();
    Engine::TaskHandle h = effects->StartCoroutine1("Pulse");
    runtime.Step(0.02f);
    EXPECT_TRUE(h.IsDone());
    // The first half ran in frame 0, and a single step carried the task past its await into frame
    // 1, where it finished.
    EXPECT_EQ(effects->frames, (std::vector<int>{0, 1}));
    // An empty name is an argument error, while a non-empty name that matches no method is a
    // not-found error whose message contains the name.
    EXPECT_THROW(effects->StartCoroutine1(""), Engine::ArgumentError);
    try {
        effects->StartCoroutine1("Shake");
        ADD_FAILURE() << "an unknown name must be rejected";
    } catch (const Engine::NotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Shake"), std::string::npos) << e.what();
    }
}

}  // namespace
