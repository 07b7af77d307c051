// The particle-system stand-in: play state and time, with children, and the restarts
// that effect layers use.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/templates/Instantiate.h"

namespace EngineTest {
namespace {

using Engine::ParticleSystem;
using Engine::SceneObject;

// The three systems form one chain, Fx above Sparks above Glow, so a single call on the root can
// be checked one and two levels down. Each lasts one second, which makes four steps of 0.25 s
// exactly one loop.
struct AnimParticleTest : RuntimeTest {
    void SetUp() override {
        rootObject = SceneObject::Create("Fx");
        root = rootObject->AddComponent<ParticleSystem>();
        childObject = SceneObject::Create("Sparks", rootObject->transform());
        child = childObject->AddComponent<ParticleSystem>();
        grandchild = SceneObject::Create("Glow", childObject->transform())->AddComponent<ParticleSystem>();
        for (ParticleSystem* p : {root, child, grandchild}) p->duration = 1.0f;
    }
    SceneObject* rootObject = nullptr;
    SceneObject* childObject = nullptr;
    ParticleSystem* root = nullptr;
    ParticleSystem* child = nullptr;
    ParticleSystem* grandchild = nullptr;
};

TEST_F(AnimParticleTest, PlayOnAwakeStartsAndEachSystemHasARenderer) {
    for (ParticleSystem* p : {root, child, grandchild}) {
        EXPECT_TRUE(p->isPlaying());
        ASSERT_NE(p->renderer(), nullptr);
        // The renderer comes with the system: the fixture adds no renderer itself, yet the
        // accessor and the component lookup must give the same object.
        EXPECT_EQ(p->renderer(), p->GetComponent<Engine::ParticleSystemRenderer>());
    }
    root->renderer()->sortingOrder = 8;
    EXPECT_EQ(root->GetComponent<Engine::ParticleSystemRenderer>()->sortingOrder, 8);
}

TEST_F(AnimParticleTest, StopAndPlayReachChildrenOnlyWhenAsked) {
    root->Stop(false);
    EXPECT_TRUE(root->isStopped());
    EXPECT_TRUE(child->isPlaying());
    root->Stop();  // with children
    for (ParticleSystem* p : {root, child, grandchild}) EXPECT_TRUE(p->isStopped());
    EXPECT_FALSE(root->IsAlive());
    child->Play();  // the child and the ones below it
    EXPECT_TRUE(root->isStopped());
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    // With the default argument a live descendant is enough, so the stopped root still counts as
    // alive. Passing false asks about the root's own state alone.
    EXPECT_TRUE(root->IsAlive());
    EXPECT_FALSE(root->IsAlive(false));
}

TEST_F(AnimParticleTest, TimeLoopsOrEndsAfterTheDuration) {
    child->loop = false;
    runtime.StepFrames(3, 0.25f);
    EXPECT_NEAR(root->time(), 0.75f, 1e-5);
    runtime.StepFrames(2, 0.25f);
    EXPECT_TRUE(root->isPlaying());
    // Five steps of 0.25 s make 1.25 s. The looping root wraps past its 1 s duration to 0.25,
    // while the child, with loop off, stops at the end and reads time 0.
    EXPECT_NEAR(root->time(), 0.25f, 1e-4);
    EXPECT_TRUE(child->isStopped());
    EXPECT_FLOAT_EQ(child->time(), 0.0f);
}

TEST_F(AnimParticleTest, StopClearAndRestartFromTimeZero) {
    runtime.StepFrames(2, 0.25f);
    root->Pause();
    runtime.Step(0.25f);
    // The pause on the root has reached the child, so the step just taken adds nothing to its 0.5
    // s.
    EXPECT_TRUE(child->isPaused());
    EXPECT_NEAR(child->time(), 0.5f, 1e-5);
    root->Play();  // resumes where it was
    EXPECT_NEAR(child->time(), 0.5f, 1e-5);
    // An effect layer's replay: stop with children, clear, then restart from time 0.
    root->Stop(true);
    root->Clear(true);
    // The last argument asks for a restart, which clears the particles a second time. Simulate
    // leaves the systems paused even at time 0, so Play has to follow.
    root->Simulate(0.0f, true, true);
    EXPECT_TRUE(child->isPaused());
    root->Play();
    for (ParticleSystem* p : {root, child, grandchild}) {
        EXPECT_TRUE(p->isPlaying());
        EXPECT_FLOAT_EQ(p->time(), 0.0f);
        EXPECT_EQ(p->clearCount(), 2);  // Clear, and Simulate's restart
    }
    // Simulate moves the time on and leaves the system paused.
    root->Simulate(0.4f, false, true);
    EXPECT_TRUE(root->isPaused());
    EXPECT_NEAR(root->time(), 0.4f, 1e-6);
}

TEST_F(AnimParticleTest, ReactivationRestartsAndInactiveSystemsDoNotStart) {
    runtime.StepFrames(2, 0.25f);
    childObject->SetActive(false);
    EXPECT_TRUE(child->isStopped());
    // The grandchild's own object was not switched off; it stops because an ancestor is inactive.
    EXPECT_TRUE(grandchild->isStopped());
    root->Play();  // a child on an inactive object stays stopped
    EXPECT_TRUE(child->isStopped());
    childObject->SetActive(true);  // shows again: plays from 0
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FLOAT_EQ(child->time(), 0.0f);
    // The child's restart does not touch its parent: the root keeps the 0.5 s from the first two
    // steps.
    EXPECT_NEAR(root->time(), 0.5f, 1e-5);
}

TEST_F(AnimParticleTest, ClonesKeepTheirSettingsAndSortingOrder) {
    root->duration = 3.0f;
    root->loop = false;
    root->renderer()->sortingOrder = 5;
    SceneObject* clone = Engine::Instantiate(*rootObject);
    auto* copy = clone->GetComponent<ParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->duration, 3.0f);
    EXPECT_FALSE(copy->loop);
    EXPECT_EQ(copy->renderer()->sortingOrder, 5);
    // Adding a system brings a renderer with it, so a clone that also copied the renderer could
    // end up with two. Exactly one must remain, carrying the copied sorting order.
    EXPECT_EQ(clone->GetComponents<Engine::ParticleSystemRenderer>().size(), 1u);
}

}  // namespace
}  // namespace EngineTest
