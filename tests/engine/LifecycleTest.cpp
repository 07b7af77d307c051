/*
 * Follows behaviours from creation to destruction and checks the exact order of their callbacks.
 * Recorders write each callback into one shared journal; Take returns what was written since the
 * last call and empties it, so each expectation covers only the step just before it. Calls made
 * only to clear the journal matter as much as the checked ones. Frames of 0.02 s hold one fixed
 * step, and shorter ones let time build up towards the next. Tests that don't care about fixed
 * steps switch them off through NoFixedSteps.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = RuntimeTest;

TEST_F(LifecycleTest, CallbackOrderOverAnObjectsLife) {
    SceneObject* o = SceneObject::Create("A");
    Recorder* r = AddRecorder(o, "a");
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable"));

    // Start is held back until the first frame, whereas Awake and OnEnable already ran inside
    // AddComponent.
    runtime.Step(0.02f);  // exactly one fixed step
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
    runtime.Step(0.01f);  // no fixed step
    EXPECT_THAT(Take(), ElementsAre("a.Update", "a.LateUpdate"));

    r->SetEnabled(false);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable"));
    runtime.Step(0.02f);
    EXPECT_THAT(Take(), IsEmpty());
    r->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("a.OnEnable"));

    Engine::Destroy(o);
    EXPECT_THAT(Take(), IsEmpty()) << "destruction waits for the end of the frame";
    // The object was marked before this frame began, so it gets no update at all, only its
    // teardown.
    runtime.Step(0.02f);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, InactiveAndDisabledComponentsWaitForActivation) {
    SceneObject* o = SceneObject::Create("A");
    o->SetActive(false);
    AddRecorder(o, "a");
    Recorder* disabled = nullptr;
    EXPECT_THAT(Take(), IsEmpty()) << "no Awake on an inactive object";
    runtime.Step(0.02f);
    EXPECT_THAT(Take(), IsEmpty());

    o->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable"));

    SceneObject* p = SceneObject::Create("B");
    disabled = p->AddComponent<Recorder>(journal, "b");
    // The component was added enabled, so it has already had Awake and OnEnable; disabling it
    // before the first frame leaves only its Start outstanding.
    disabled->SetEnabled(false);
    Take();
    runtime.Step(0.02f);
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
    disabled->SetEnabled(true);
    runtime.Step(0.01f);
    // OnEnable comes from SetEnabled itself and the overdue Start from the next frame, ahead of
    // every Update. The two earlier 0.02 s frames left no remainder, so 0.01 s brings no fixed
    // step.
    EXPECT_THAT(Take(), ElementsAre("b.OnEnable", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndReactivationDoesNotRestart) {
    NoFixedSteps();
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C", parent->transform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    runtime.Step(0.01f);
    Take();

    parent->SetActive(false);
    // The child's own flag stays set while its parent is off, which is why switching the parent
    // back on is enough to bring the child back.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_THAT(Take(), ElementsAre("p.OnDisable", "c.OnDisable"));
    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("p.OnEnable", "c.OnEnable"));
    runtime.Step(0.01f);
    // No second Start: it runs once in a component's life, however often the object is switched
    // off and on.
    EXPECT_THAT(Take(), ElementsAre("p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    SceneObject* spawner = SceneObject::Create("S");
    Recorder* s = AddRecorder(spawner, "s");
    bool spawned = false;
    s->onUpdate = [&](Recorder&) {
        // The hook runs again in the second frame, and without this guard it would spawn another
        // object there.
        if (spawned) return;
        spawned = true;
        AddRecorder(SceneObject::Create("N"), "n");
    };
    runtime.Step(0.01f);
    EXPECT_THAT(Take(), ElementsAre("s.Awake", "s.OnEnable", "s.Start", "s.Update", "n.Awake", "n.OnEnable",
                                    "s.LateUpdate"));
    // The 0.01 s left from the first frame plus 0.02 s makes 0.03 s, which is one fixed step.
    runtime.Step(0.02f);
    EXPECT_THAT(Take(), ElementsAre("n.Start", "s.FixedUpdate", "n.FixedUpdate", "s.Update", "n.Update",
                                    "s.LateUpdate", "n.LateUpdate"))
        << "Start comes before the first fixed step, Update order follows registration";
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateGetsNoMoreCallbacksAndIsFreedAtFrameEnd) {
    NoFixedSteps();
    SceneObject* killer = SceneObject::Create("K");
    SceneObject* victim = SceneObject::Create("V");
    SceneObject* victimChild = SceneObject::Create("VC", victim->transform());
    Recorder* k = AddRecorder(killer, "k");
    AddRecorder(victim, "v");
    AddRecorder(victimChild, "vc");
    runtime.Step(0.01f);
    Take();

    // The raw pointers dangle once the frame has ended, so the checks after it go through these
    // references, which turn false when their target is freed.
    Engine::Ref<SceneObject> victimRef(victim);
    Engine::Ref<SceneObject> childRef(victimChild);
    Engine::Ref<Recorder> childComponent(victimChild->GetComponent<Recorder>());
    k->onUpdate = [&](Recorder&) {
        Engine::Destroy(victim);
        EXPECT_TRUE(victimRef) << "a destroyed object stays readable until the frame ends";
        EXPECT_TRUE(victim->IsDestroyRequested());
    };
    runtime.Step(0.01f);
    // The victim was registered after the killer, yet its Update in this same frame is already
    // skipped. At the frame's end the whole subtree is disabled before any of it is destroyed,
    // parent first each time.
    EXPECT_THAT(Take(), ElementsAre("k.Update", "k.LateUpdate", "v.OnDisable", "vc.OnDisable", "v.OnDestroy",
                                    "vc.OnDestroy"));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childComponent);
    EXPECT_TRUE(Engine::IsNull(childComponent));
    EXPECT_EQ(SceneObject::Find("V"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateFreesAtOnceAndDelayedDestroyWaits) {
    SceneObject* a = SceneObject::Create("A");
    AddRecorder(a, "a");
    Engine::Ref<SceneObject> ref(a);
    Engine::DestroyImmediate(a);
    EXPECT_FALSE(ref);
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"));

    SceneObject* b = SceneObject::Create("B");
    Engine::Ref<SceneObject> bref(b);
    Engine::Destroy(b, 0.05f);
    // Two frames reach 0.04 s, short of the 0.05 s delay; the third reaches 0.06 s and the object
    // goes.
    runtime.Step(0.02f);
    runtime.Step(0.02f);
    EXPECT_TRUE(bref);
    runtime.Step(0.02f);
    EXPECT_FALSE(bref);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsObject) {
    NoFixedSteps();
    SceneObject* o = SceneObject::Create("A");
    Recorder* r = AddRecorder(o, "a");
    Engine::Ref<Recorder> ref(r);
    runtime.Step(0.01f);
    Take();
    Engine::Destroy(r);
    // Lookup skips the component at once, although it is not freed until the next frame ends.
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr) << "a component being destroyed is no longer found";
    runtime.Step(0.01f);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->componentCount(), 1u);
}

// Fails in each Update with a standard exception, so that the test can look for the type, the
// message and the place in the log.
class Thrower : public Engine::Behaviour {
protected:
    void Update() override { throw std::out_of_range("reel index 7"); }
};

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Engine::ScopedLogCapture log;
    SceneObject::Create("T")->AddComponent<Thrower>();
    AddRecorder(SceneObject::Create("A"), "a");
    Take();
    runtime.Step(0.01f);
    // The thrower was created first, so its exception comes before this object's Update, which
    // must still run.
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
    // Each count is exactly one because a single frame throws once; another Step would raise them.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "std::out_of_range"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "reel index 7"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Update of T"), 1u);
}

TEST_F(LifecycleTest, AppEventsReachActiveBehaviours) {
    AddRecorder(SceneObject::Create("A"), "a");
    SceneObject* off = SceneObject::Create("B");
    AddRecorder(off, "b");
    off->SetActive(false);
    // Drops the start-up entries and the OnDisable of the second object, leaving only what the
    // application events cause.
    Take();
    runtime.SendApplicationFocus(false);
    runtime.SendApplicationPause(true);
    runtime.SendApplicationQuit();
    EXPECT_THAT(Take(), ElementsAre("a.Focus(false)", "a.Pause(true)", "a.OnApplicationQuit"));
}

TEST_F(LifecycleTest, RuntimeShutdownDestroysEverything) {
    // A journal of its own, declared outside the block, so that it can still be read after the
    // inner runtime is gone.
    auto j = std::make_shared<Journal>();
    {
        Engine::Runtime inner(Options());
        SceneObject::Create("A")->AddComponent<Recorder>(j, "a");
        Engine::DontDestroyOnLoad(SceneObject::Create("P"));
        SceneObject::Find("P")->AddComponent<Recorder>(j, "p");
    }
    // Being kept across scene loads doesn't protect an object from shutdown; it is only torn down
    // after the ordinary scene object. Here each object is disabled and destroyed before the next
    // one is touched.
    EXPECT_THAT(*j, ElementsAre("a.Awake", "a.OnEnable", "p.Awake", "p.OnEnable", "a.OnDisable", "a.OnDestroy",
                                "p.OnDisable", "p.OnDestroy"));
}

}  // namespace
}  // namespace EngineTest
