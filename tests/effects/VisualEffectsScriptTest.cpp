// The blink and the ripple driven from Lua the way the game's scripts use them: components
// added and set up by name, the blink played and watched frame by frame, ripples started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/EffectsTypes.h"
#include "effects/PlayBlink.h"
#include "engine/EngineTestSupport.h"
#include "script/LuaEnv.h"

namespace {

// Both tests keep their state in Lua globals such as blink, seen and ripple. These outlive a chunk
// because each Run of a test goes to the same environment; a local like peg is gone when its chunk
// ends.
class VisualEffectsScriptTest : public EngineTest::RuntimeTest {
protected:
    // The body runs after env's initializer, so the effect types are registered when the Lua
    // environment already exists, but before the first chunk names them.
    VisualEffectsScriptTest() { Orvane::RegisterEffectsTypes(); }

    // A failed Lua assert arrives here as an exception and becomes a non-fatal failure, so the C++
    // test goes on to its later steps.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "effects");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // May be null, which is why each test asserts on it before its first Run.
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

TEST_F(VisualEffectsScriptTest, AScriptBlinksAPegAndWatchesItFrameByFrame) {
    ASSERT_NE(env, nullptr);
    Run(R"lua(
        local peg = Host.Engine.SceneObject('Peg')
        blink = peg:AddComponent('Orvane::PlayBlink')
        assert(blink.timeInterval > 0.39 and blink.timeInterval < 0.41 and blink.blinkCount == 3)
        assert(blink.endShow and blink.one and blink.curBlickCount == 0)
        blink.blinkCount = 2
        blink.timeInterval = 0.25
        blink.endShow = false
        blink:Play()
        seen = {}
        function note() seen[#seen + 1] = blink.transform.localScale.x end
    )lua");
    // Thirty frames of 0.05 s make 1.5 s. An interval of 0.25 s is five frames, so the expected
    // string is four ones, five zeros, five ones and sixteen zeros.
    for (int frame = 0; frame < 30; ++frame) {
        runtime.Step(0.05f);
        // Sampled after the step, so seen[1] belongs to 0.05 s and seen[5] to 0.25 s, the first
        // hidden frame.
        Run("note()");
    }
    // Hidden from 0.25 s to 0.5 s, and for good from 0.75 s (every fifth frame a step).
    Run(R"lua(
        local expected = ""
        local got = ""
        for i = 1, 30 do
            local t = i * 0.05 + 0.001
            local hidden = (t >= 0.25 and t < 0.5) or t >= 0.75
            expected = expected .. (hidden and "0" or "1")
            got = got .. string.format("%d", seen[i])
        end
        assert(got == expected, got .. " vs " .. expected)
        assert(blink.curBlickCount == 2)
        assert(not blink:IsInvoking("ChangeScale"))
        -- A disabled blink hides its object; Play shows it and starts over.
        blink:Play()
        assert(blink.transform.localScale.x == 1 and blink.curBlickCount == 0)
        blink.enabled = false
        assert(blink.transform.localScale.x == 0 and not blink:IsInvoking())
    )lua");
}

TEST_F(VisualEffectsScriptTest, AScriptStartsRipplesInTurn) {
    ASSERT_NE(env, nullptr);
    Run(R"lua(
        local cam = Host.Engine.SceneObject('Camera')
        ripple = cam:AddComponent('Orvane::RippleEffect')
        ripple.c = cam:AddComponent('Engine::Camera')
        assert(#ripple.droplets == 3 and ripple.droplets[1].time == 1000)
        assert(ripple.waveform.length == 11 and ripple.seaLevel == -1)
        local tap = Host.Engine.SceneObject('Tap'):AddComponent('Orvane::ClickEmit')
        tap.ripple = ripple
        assert(tap.ripple == ripple and tap.x == 0 and tap.y == 0)
    )lua");
    // The gradient texture and the material are read only after this frame. Four ripples then go
    // into three droplets: x = 0.4 replaces 0.1 in the first slot, the second still holds 0.2, and
    // dropCount reads 4 without wrapping.
    runtime.Step(0.1f);
    Run(R"lua(
        assert(ripple.gradTexture.width == 2048 and ripple.gradTexture.height == 1)
        assert(ripple.material.shaderName == "Orvane/Ripple")
        for i = 1, 4 do ripple:Emit(i / 10, 0.5) end
        assert(ripple.dropCount == 4)
        local d = ripple.droplets
        assert(math.abs(d[1].position.x - 0.4) < 1e-6 and d[1].time == 0, "the fourth reuses the first")
        assert(math.abs(d[2].position.x - 0.2) < 1e-6)
        ripple:SetSeaLevel(0.3)
        ripple:UpdateShaderParameters()
        assert(math.abs(ripple.material:GetFloat("_SeaLevel") - 0.3) < 1e-6)
    )lua");
}

}  // namespace
