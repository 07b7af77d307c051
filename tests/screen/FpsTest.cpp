// The frame-rate counter: the rate over each half second of (stepped) real time, and its
// label drawn red at the top-left of the off-screen frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/EngineTestSupport.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "screen/FPS.h"

namespace {

class FpsTest : public EngineTest::RuntimeTest {
protected:
    FpsTest() {
        NoFixedSteps();
        runtime.device().screenWidth = 400;
        runtime.device().screenHeight = 300;
        runtime.Subsystem<Engine::RenderSystem>().SetBackend(Engine::MakeOffscreenBackend(400, 300));
        fps = Engine::SceneObject::Create("FPS")->AddComponent<FPS>();
    }
    FPS* fps = nullptr;
};

TEST_F(FpsTest, RateIsTakenEveryIntervalAndDrawnRedTopLeft) {
    for (int i = 0; i < 20; ++i) runtime.Step(0.02f);  // 0.4 s: no rate yet
    EXPECT_FLOAT_EQ(fps->f_Fps, 0.0f);
    EXPECT_EQ(fps->style.fontSize, 40);
    for (int i = 0; i < 10; ++i) runtime.Step(0.02f);  // past 0.5 s
    EXPECT_NEAR(fps->f_Fps, 50.0f, 2.5f);
    EXPECT_EQ(fps->Label(), "FPS:" + std::to_string(static_cast<int>(std::lround(fps->f_Fps))));
    fps->f_Fps = 59.5f;
    EXPECT_EQ(fps->Label(), "FPS:60");

    runtime.Step(0.02f);
    const Engine::DrawList& frame = runtime.Subsystem<Engine::RenderSystem>().lastDrawList();
    ASSERT_FALSE(frame.quads.empty());
    const Engine::DrawQuad& label = frame.quads.back();
    EXPECT_FLOAT_EQ(label.corners[1].x, 100.0f);
    EXPECT_FLOAT_EQ(label.corners[1].y, 300.0f - 5.0f);  // 5 px below the top edge
    bool red = false;
    for (int p = 0; p < label.image.width * label.image.height && !red; ++p) {
        const std::uint8_t* px = label.image.pixels + 4 * p;
        red = px[3] > 128 && px[0] > 200 && px[1] < 60 && px[2] < 60;
    }
    EXPECT_TRUE(red);

    fps->SetEnabled(false);
    runtime.Step(0.02f);
    EXPECT_TRUE(runtime.Subsystem<Engine::RenderSystem>().lastDrawList().quads.empty());
}

}  // namespace
