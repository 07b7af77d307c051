// The fly tools and the animation-event relay as the game's scripts drive them: flights
// with script callbacks, stepped frame by frame, cancelled, completed and killed from Lua.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "FlyTestSupport.h"
#include "effects/EffectsTypes.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "script/LuaEnv.h"

namespace {

// Tests alternate between Lua chunks, which start or stop flights and assert on them, and Frames
// calls in C++, which let 0.1 s a frame pass. The chunks of a test share one Lua environment, so
// names assigned without local, such as coin, tool and landed, carry over from one Run to the next
// and the chunks must keep their order.
class FlyScriptTest : public FlyTest::FlyFixture {
protected:
    // Member initializers run before this body, so env already exists when the types are
    // registered; the chunks run later and find both.
    FlyScriptTest() { Orvane::RegisterEffectsTypes(); }

    // A failed Lua assert arrives here as an exception and becomes a non-fatal test failure, so
    // the C++ code after it still runs.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "fly");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

// The callbacks add 1, 10 and 100 to landed, so a wrong total tells which flight called back: 11
// means the cancelled one, 101 the killed one.
TEST_F(FlyScriptTest, ScriptsFlyCancelCompleteAndKillFlights) {
    ASSERT_NE(env, nullptr);
    Run(R"lua(
        V = Host.Engine.Vector3
        coin = Host.Engine.SceneObject('Coin')
        tool = coin:AddComponent('Orvane::FlyTool')
        assert(tool.ease == Host.Engine.Ease.InOutCirc, "the default ease")
        tool.ease = Host.Engine.Ease.Linear
        landed = 0
        tool:FlyPos(V(0, 0, 0), V(4, 2, 0), 0.4, function() landed = landed + 1 end)
        assert(tool.tween ~= nil)
    )lua");
    // Half of the 0.4 s flight, hence (2, 1, 0) on the way to (4, 2, 0).
    Frames(2);
    Run(R"lua(
        local p = coin.transform.position
        assert(math.abs(p.x - 2) < 1e-4 and math.abs(p.y - 1) < 1e-4, "halfway: " .. tostring(p))
        tool:CompleteFly()
        assert(landed == 1 and coin.transform.position == V(4, 2, 0) and tool.tween == nil)
        tool:CompleteFly()
        assert(landed == 1, "never twice")

        tool:FlyTFRandom(coin.transform, coin.transform, 0.3, function() landed = landed + 10 end)
        tool:CancelFly()

        -- The static tool returns the tween; killing it stops the flight without a callback.
        killed = Host.Orvane.FlyToolStatic.FlyLocalPos(coin.transform, V(0, 0, 0), V(0, 8, 0), 0.4,
            Host.Engine.Ease.OutQuad, function() landed = landed + 100 end)
        -- A Bezier flight calls back with the flown transform.
        local bezier = Host.Engine.SceneObject('Bezier'):AddComponent('Orvane::BezierFly')
        bezier:Fly(V(0, 0, 0), V(2, 4, 0), V(4, 0, 0), 4, 0.3, Host.Engine.PathType.CatmullRom,
            function(t) flown = t end)
        bezierObject = bezier.sceneObject
    )lua");
    Frames(1);
    // At 0.5 the quadratic weights are 1/4, 1/2, 1/4, giving (1, 1, 0); the cubic ones are 1/8,
    // 3/8, 3/8, 1/8, giving (0.5, 0.75, 0).
    Run(R"lua(
        killed:Kill()
        local q = Host.Orvane.BezierMath.Bezier_2(V(0, 0, 0), V(1, 2, 0), V(2, 0, 0), 0.5)
        assert(q == V(1, 1, 0), tostring(q))
        local out = V(0, 0, 0)
        Host.Orvane.BezierMath.Bezier_3ref(out, V(0, 0, 0), V(0, 1, 0), V(1, 1, 0), V(1, 0, 0), 0.5)
        assert(out == V(0.5, 0.75, 0), "written in place: " .. tostring(out))
    )lua");
    // Long enough for both stopped flights to have landed, had they still been running.
    Frames(6);
    Run(R"lua(
        assert(landed == 1, "cancelled and killed flights never call back: " .. landed)
        assert(flown == bezierObject.transform and flown.position == V(4, 0, 0))
    )lua");
}

TEST_F(FlyScriptTest, AnimationEventsReachTheScriptCallback) {
    ASSERT_NE(env, nullptr);
    auto* animator = flyer->AddComponent<Engine::Animator>();
    Engine::AnimationClip clip;
    clip.name = "show";
    clip.length = 0.3f;
    clip.events = {{0.1f, "Event", "coin"}};
    animator->clips = {clip};
    // Finds the fixture's object by name, because the relay must sit on the object that carries
    // the animator.
    Run(R"lua(
        events = Host.Engine.SceneObject.Find('Flyer'):AddComponent('Orvane::AnimatorEvent')
        got = {}
        events.OnEvent = function(name) got[#got + 1] = name end
    )lua");
    animator->Play("show", 0, 0.0f);
    // 0.4 s runs past the 0.3 s clip, so the count of one also shows that the event does not
    // repeat.
    Frames(4);
    Run(R"lua(assert(#got == 1 and got[1] == "coin", tostring(got[1])))lua");
}

}  // namespace
