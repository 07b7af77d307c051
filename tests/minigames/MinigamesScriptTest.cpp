// The three mini-games driven from Lua the way the game's scripts use them: components found
// or added by name, set up, started with script callbacks and watched frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KenoTestScene.h"
#include "PlinkoTestScene.h"
#include "engine/EngineTestSupport.h"
#include "minigames/MinigamesTypes.h"
#include "script/LuaEnv.h"

namespace {

/// Runs chunks in a fresh script environment, each failure reported with its message.
class Script {
public:
    // Chunks share one environment, so globals such as wheel or done set in one call are still
    // there in the next, while locals end with their chunk.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "minigames");
        } catch (const std::exception& e) {
            // A failed Lua assert arrives here as an exception and is recorded as a non-fatal
            // failure, so the C++ test goes on with its next step.
            ADD_FAILURE() << e.what();
        }
    }
    // Run dereferences this without a check, which is why the tests assert that it is not null
    // before their first chunk.
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

class WheelScriptTest : public EngineTest::RuntimeTest {
protected:
    // Members are built before this body runs, so the environment already exists when the types
    // are registered; the chunks that look them up come later.
    WheelScriptTest() { Orvane::RegisterMinigamesTypes(); }
    Script script;
};

TEST_F(WheelScriptTest, AScriptSpinsTheWheelOntoItsTargetAndStopsItAtOnce) {
    ASSERT_NE(script.env, nullptr);
    // The numbers follow the target rule: 450 is 90 past a full turn and gives -90 - 720 = -810,
    // and 45 gives -45 - 720 = -765.
    script.Run(R"lua(
        State = Host.Orvane.LuckyWheel.State
        wheel = Host.Engine.SceneObject('Wheel'):AddComponent('Orvane::LuckyWheel')
        wheel.node = Host.Engine.SceneObject('Disc').transform
        assert(wheel._state == State.None)
        wheel:Init(720, 30, 0.2, 0.4)
        assert(wheel._velocity == 720 and wheel._noneVelocity == 30)
        wheel.EndAngle = 450
        assert(wheel.EndAngle == -810)
        done = 0
        wheel:SwitchStart(45, function() done = done + 1 end)
        assert(wheel._state == State.Start and wheel.EndAngle == -765)
    )lua");
    // 300 steps are 6 s, which has to cover both the 0.4 s minimum time and the whole ease-out, as
    // the next chunk expects the finish.
    for (int i = 0; i < 300; ++i) runtime.Step(0.02f);
    // 45 degrees clockwise reads as z = 360 - 45 = 315. The wheel may rest up to one degree off
    // its target, and the extra 0.01 leaves room for rounding.
    script.Run(R"lua(
        assert(done == 1, "finished once: " .. done)
        assert(wheel._state == State.Stop)
        assert(math.abs(wheel._tmpAngle - wheel.EndAngle) <= 1)
        local z = wheel.node.localEulerAngles.z
        assert(math.abs(z - 315) <= 1.01, "at rest on 45 degrees clockwise: " .. z)
        assert(wheel:GetCurClockwiseAngle() <= 0)
        wheel:SwitchNone()
        idleFrom = wheel.node.localEulerAngles.z
    )lua");
    for (int i = 0; i < 10; ++i) runtime.Step(0.02f);
    // Ten steps of 0.02 s at 30 degrees per second turn the wheel by 6; Lua's modulo is not
    // negative for a positive divisor, so a wrap past zero does no harm. The second callback adds
    // 10 instead of 1, so 11 proves that each callback ran exactly once.
    script.Run(R"lua(
        local turned = (idleFrom - wheel.node.localEulerAngles.z) % 360
        assert(math.abs(turned - 6) < 0.01, "idle turning: " .. turned)
        wheel:SwitchStart(90, function() done = done + 10 end)
        wheel:SwitchStop()
        assert(done == 11 and wheel._state == State.Stop and wheel._onFinish == nil)
        assert(math.abs(wheel.node.localEulerAngles.z - 270) < 0.01)
    )lua");
}

class KenoScriptTest : public MinigamesTest::KenoScene {
protected:
    // Being a member of the derived class, the script environment is destroyed before the scene
    // and runtime it refers to.
    Script script;
};

TEST_F(KenoScriptTest, AScriptRunsAnAutomaticDrawAndHearsEachNumber) {
    ASSERT_NE(script.env, nullptr);
    // The intervals are compared with bounds because a float widened to Lua's double need not
    // equal the decimal literal. Lua lists count from 1 but the ball names from 0, so entry 2 is
    // ball_1.
    script.Run(R"lua(
        keno = Host.Engine.SceneObject.Find('Keno'):GetComponent('Orvane::BallController')
        assert(keno.time == 1 and keno.speedMultiple == 2 and keno.intervals > 0.29 and keno.autoIntervals < 0.11)
        assert(#keno.sprites == 5 and #keno.colors == 3)
        got = {}
        keno:RunALottery({3, 14, 15}, function(n) got[#got + 1] = n end, true, {2, 1, 0})
        assert(keno.speed == 16 and keno._isAuto and #keno._ballList == 3)
        assert(keno._ballList[2].name == 'ball_1')
    )lua");
    for (int i = 0; i < 100; ++i) runtime.Step(kStep);
    script.Run(R"lua(
        assert(#got == 3 and got[1] == 3 and got[2] == 14 and got[3] == 15, table.concat(got, ','))
        local ball = keno._ballList[3]:GetComponent('Orvane::BallMovement')
        assert(ball._num == 15 and not ball._isMove and ball._speed == 32)
        assert(ball.numberLabel.text == '15')
    )lua");
}

class PlinkoScriptTest : public MinigamesTest::PlinkoScene {
protected:
    Script script;
};

TEST_F(PlinkoScriptTest, AScriptBuildsTheBoardAndDropsABallThroughTheBonusPeg) {
    ASSERT_NE(script.env, nullptr);
    // Position 0 needs no step to the right, so all eight decisions are true. SwapIndex takes
    // zero-based indices even from Lua, where the list itself starts at 1. The 36 children are the
    // pegs of eight lines, 1 + 2 + ... + 8.
    script.Run(R"lua(
        local Paths = Host.Orvane.PlinkoLineDataCreator
        local left = Paths.GetLineData(8, 0, false)
        assert(#left == 8 and left[1] == true and left[8] == true)
        local swapped = Paths.SwapIndex({true, false}, 0, 1)
        assert(swapped[1] == false and swapped[2] == true)
        board = Host.Engine.SceneObject.Find('Plinko'):GetComponent('Orvane::PlinkoCreator')
        assert(board.gapWidth == 100 and board.gapHight == 100)
        board.LineCount = 8
        board:Create()
        assert(board.ItemParent.childCount == 36 and board.areaHight == 1000)
        assert(board.special.name == '5_3' and board.specailNode ~= nil)
        local top = board:GetFirstNode()
        assert(top.column == 1 and top.row == 1 and top:GetNext(true).name == '2_1')
        pool = board.ballCreator
        assert(pool.line10scale > 1.19 and pool.line12scale < 1.41 and pool.ballId == 0)
        hits, bonus, done = 0, 0, {}
        id = pool:RunBall(8, board, false, 4, true, function() hits = hits + 1 end,
                          function() bonus = bonus + 1 end, function(b) done[#done + 1] = b end)
        ball = pool.balls[1]
        assert(ball.Move and ball:IsRuning() and #ball.leftRightData == 8)
        assert(not pool:IsAllBallIdle())
    )lua");
    ASSERT_TRUE(StepUntilIdle());
    // The ball meets eight pegs, one per line; the bonus peg reports through its own callback,
    // which leaves seven ordinary hits.
    script.Run(R"lua(
        assert(hits == 7 and bonus == 1, hits .. ' hits, ' .. bonus .. ' at the bonus peg')
        assert(#done == 1 and done[1] == id and id == 1)
        assert(not ball.Move and pool:IsAllBallIdle())
        board:Clear()
        assert(board.ItemParent.childCount == 0)
    )lua");
}

}  // namespace
