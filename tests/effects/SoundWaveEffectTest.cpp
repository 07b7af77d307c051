// The sound-level bars: random heights every 0.2 s while the effect runs, none after it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/SoundWaveEffect.h"
#include "engine/EngineTestSupport.h"
#include "engine/core/GlobalRandom.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

using Engine::SceneObject;
using Engine::Vector2;
using Orvane::SoundWaveEffect;

constexpr std::uint32_t kSeed = 4242;
constexpr float kWaveFrame = 0.05f;  // four frames per cycle

class SoundWaveEffectTest : public EngineTest::RuntimeTest {
protected:
    SoundWaveEffectTest() {
        SceneObject* root = SceneObject::Create("Wave", SceneObject::TransformKind::Rect);
        for (const char* name : {"Bar0", "Bar1", "Bar2", "Bar3"}) {
            SceneObject* bar = SceneObject::Create(name, root->transform(), SceneObject::TransformKind::Rect);
            bar->rectTransform()->SetSizeDelta(Vector2(21, 10));
            bars.push_back(bar->rectTransform());
        }
        // A child without a UI rectangle is no bar.
        SceneObject::Create("Label", root->transform());
        effect = root->AddComponent<SoundWaveEffect>();
        Engine::GlobalRandom::InitState(kSeed);
    }

    /// The sizes one Play() sends the bars to, drawn as the engine's random does.
    std::vector<Vector2> NextTargets() {
        std::vector<Vector2> sizes;
        for (std::size_t i = 0; i < bars.size(); ++i)
            sizes.emplace_back(21.0f, static_cast<float>(expected.Range(23, 90)));
        return sizes;
    }
    std::vector<Vector2> Sizes() const {
        std::vector<Vector2> sizes;
        for (const auto* bar : bars) sizes.push_back(bar->sizeDelta());
        return sizes;
    }

    std::vector<Engine::RectTransform*> bars;
    SoundWaveEffect* effect = nullptr;
    Engine::Random expected{kSeed};
};

TEST_F(SoundWaveEffectTest, BarsReachANewRandomHeightEveryCycleUntilStopped) {
    effect->PlayEffect();
    std::vector<Vector2> previous;
    for (int cycle = 0; cycle < 6; ++cycle) {
        const std::vector<Vector2> targets = NextTargets();
        runtime.StepFrames(4, kWaveFrame);  // the cycle's tween ends as the next one starts
        const std::vector<Vector2> sizes = Sizes();
        EXPECT_EQ(sizes, targets) << "cycle " << cycle;
        for (const Vector2& size : sizes) {
            EXPECT_EQ(size.x, 21.0f);
            EXPECT_GE(size.y, 23.0f);
            EXPECT_LE(size.y, 89.0f);
        }
        EXPECT_NE(sizes, previous) << "cycle " << cycle;
        previous = sizes;
    }

    effect->StopEffect();
    EXPECT_FALSE(effect->IsInvoking("Play"));
    runtime.StepFrames(4, kWaveFrame);  // the last started tween runs out
    const std::vector<Vector2> settled = NextTargets();
    EXPECT_EQ(Sizes(), settled);
    runtime.StepFrames(20, kWaveFrame);
    EXPECT_EQ(Sizes(), settled);
}

TEST_F(SoundWaveEffectTest, PlayEffectMovesTheBarsAtOnceAndARestartResetsTheCycle) {
    effect->PlayEffect();
    const std::vector<Vector2> first = NextTargets();
    runtime.StepFrames(2, kWaveFrame);  // half way to the first heights
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_GT(std::abs(bars[i]->sizeDelta().y - 10.0f), 0.0f) << "bar " << i << " did not start moving";
        EXPECT_NE(bars[i]->sizeDelta(), first[i]);
    }

    effect->PlayEffect();  // restarts at 0.1 s: the next cycle is due at 0.3 s, not 0.2 s
    const std::vector<Vector2> second = NextTargets();
    runtime.StepFrames(3, kWaveFrame);  // 0.25 s: the second tween has not finished
    EXPECT_NE(Sizes(), second);
    runtime.Step(kWaveFrame);  // 0.3 s
    EXPECT_EQ(Sizes(), second);
    const std::vector<Vector2> third = NextTargets();
    runtime.StepFrames(4, kWaveFrame);
    EXPECT_EQ(Sizes(), third);
}

TEST_F(SoundWaveEffectTest, PlayAnimatesOnceWithoutACycle) {
    effect->Play();
    const std::vector<Vector2> targets = NextTargets();
    EXPECT_FALSE(effect->IsInvoking());
    runtime.StepFrames(10, kWaveFrame);
    EXPECT_EQ(Sizes(), targets);
}

}  // namespace
