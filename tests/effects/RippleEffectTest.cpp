// The ripple component: its defaults, what it builds at start, the parameters it hands the
// shader every frame, the droplets used in turn, and the tap that starts a ripple.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/ClickEmit.h"
#include "effects/RippleEffect.h"
#include "effects/RippleShader.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace {

using Engine::Vector4;
using Orvane::RippleEffect;

// Steps the ripple component in frames of 0.1 s and reads back what it wrote into its material,
// its droplets and the log. The first step runs the component's start, so settings that shape the
// gradient or the material are made before it. After that, each step ages the droplets and passes
// them on as shader vectors holding position and age. Camera and screen have different aspects,
// 0.8 and 0.5, so the values reveal which one was used.
constexpr float kRippleFrame = 0.1f;

::testing::AssertionResult Near(const Vector4& actual, const Vector4& expected) {
    // Compares all four components with a tolerance of 0.0001, since the parameters come from
    // float divisions and products. On failure the message shows both vectors in full.
    const float d[4] = {actual.x - expected.x, actual.y - expected.y, actual.z - expected.z, actual.w - expected.w};
    for (float v : d)
        if (v > 1e-4f || v < -1e-4f)
            return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                                 << actual.w << "), expected (" << expected.x << ", " << expected.y
                                                 << ", " << expected.z << ", " << expected.w << ")";
    return ::testing::AssertionSuccess();
}

class RippleEffectTest : public ::testing::Test {
protected:
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions o;
        // Makes its own copy of the default profile, so the changed screen size stays within this
        // test's runtime.
        o.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        o.device->screenWidth = 60;
        o.device->screenHeight = 120;
        return o;
    }

    /// A camera (aspect 0.8, not the screen's) with a ripple pointed at it.
    RippleEffect* CameraRipple() {
        Engine::SceneObject* object = Engine::SceneObject::Create("Camera");
        camera = object->AddComponent<Engine::Camera>();
        camera->SetAspect(0.8f);
        auto* ripple = object->AddComponent<RippleEffect>();
        ripple->c = camera;
        return ripple;
    }

    // Declared before the runtime, so it captures messages from the runtime's creation on and is
    // destroyed only after the runtime.
    Engine::ScopedLogCapture log;
    Engine::Runtime runtime{Options()};
    Engine::Camera* camera = nullptr;
};

TEST_F(RippleEffectTest, StartBuildsTheGradientAndTheMaterialFromTheSettings) {
    RippleEffect* ripple = CameraRipple();
    const std::vector<Engine::Keyframe> keys = ripple->waveform.keys();
    const float expected[11][2] = {{0, 0.5f},    {0.05f, 1},    {0.15f, 0.1f}, {0.25f, 0.8f},
                                   {0.35f, 0.3f}, {0.45f, 0.6f}, {0.55f, 0.4f}, {0.65f, 0.55f},
                                   {0.75f, 0.46f}, {0.85f, 0.52f}, {0.99f, 0.5f}};
    ASSERT_EQ(keys.size(), 11u);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], Engine::Keyframe(expected[i][0], expected[i][1], 0, 0)) << "key " << i;
    ASSERT_EQ(ripple->droplets.size(), 3u);
    for (const Orvane::Droplet& d : ripple->droplets) EXPECT_EQ(d.time, 1000.0f) << "new droplets start long dead";
    EXPECT_EQ(ripple->shader, Orvane::kRippleShaderName);
    EXPECT_EQ(ripple->material, nullptr) << "made at start";

    // Set before the first step, because the material is built at start from the values found
    // then.
    ripple->refractionStrength = 0.25f;
    ripple->reflectionStrength = 0.6f;
    ripple->waveSpeed = 2.0f;
    ripple->reflectionColor = Engine::Color(0.1f, 0.2f, 0.3f, 1);
    ripple->SetSeaLevel(0.4f);
    runtime.Step(kRippleFrame);

    // The waveform sampled at i / 2048, in every channel.
    Engine::Texture2D* gradient = ripple->gradTexture.Get();
    ASSERT_NE(gradient, nullptr);
    ASSERT_EQ(gradient->width(), 2048);
    ASSERT_EQ(gradient->height(), 1);
    // Covers both ends and the middle. Pixel 102 is at 102 / 2048 = 0.0498, next to the crest at
    // 0.05, and pixel 307 is at 0.1499, next to the trough at 0.15.
    for (const int i : {0, 102, 307, 1024, 2047}) {
        // Maps the curve value to a byte, with 0.5 added to round to the nearest: a value of 0.5
        // gives 128.
        const int value = static_cast<int>(ripple->waveform.Evaluate(i / 2048.0f) * 255.0f + 0.5f);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(gradient->pixels()[static_cast<std::size_t>(i) * 4 + channel], value) << "pixel " << i;
    }
    EXPECT_EQ(gradient->pixels()[102 * 4], 255) << "the crest at 0.05 s";

    const Engine::Material* material = ripple->material.get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shaderName(), "Orvane/Ripple");
    EXPECT_EQ(material->GetTexture("_GradTex").Get(), gradient);
    // The 0.8 is the camera's aspect, and 0.5 matches one divided by the wave speed of 2. In the
    // next vector 1.25 is one divided by the aspect, followed by the two strengths set above.
    EXPECT_TRUE(Near(material->GetVector("_Params1"), {0.8f, 1, 0.5f, 0}));
    EXPECT_TRUE(Near(material->GetVector("_Params2"), {1, 1.25f, 0.25f, 0.6f}));
    EXPECT_FLOAT_EQ(material->GetFloat("_SeaLevel"), 0.4f);
    EXPECT_EQ(material->GetColor("_Reflection"), Engine::Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FALSE(log.Sink().Contains("it is null"));
}

TEST_F(RippleEffectTest, DropletsAgeWithTheFramesAndAreUsedInTurn) {
    RippleEffect* ripple = CameraRipple();
    runtime.Step(kRippleFrame);
    // The reference is taken once and read after later steps, so the component must keep updating
    // the same material and not replace it.
    const Engine::Material& material = *ripple->material;
    const float spots[4][2] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.9f}};
    ripple->Emit(spots[0][0], spots[0][1]);
    runtime.StepFrames(3, kRippleFrame);
    EXPECT_NEAR(ripple->droplets[0].time, 0.3f, 1e-5f);
    EXPECT_TRUE(Near(material.GetVector("_Drop1"), {0.1f * 0.8f, 0.2f, 0.3f, 0})) << "x in camera aspect units";
    // The third component is the droplet's age. An unused droplet begins at 1000 and ages like the
    // others, so it is already above that.
    EXPECT_GT(material.GetVector("_Drop2").z, 1000.0f) << "never started";

    for (int i = 1; i < 4; ++i) ripple->Emit(spots[i][0], spots[i][1]);
    EXPECT_EQ(ripple->dropCount, 4);
    // The fourth reuses droplet 0; the second and third took 1 and 2.
    const int slotOf[3] = {3, 1, 2};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(ripple->droplets[slot].position, Engine::Vector2(spots[slotOf[slot]][0], spots[slotOf[slot]][1]));
        // Emit resets the age, and no frame has run since. For droplet 0 this also shows that its
        // former age of 0.3 is gone.
        EXPECT_EQ(ripple->droplets[slot].time, 0.0f);
    }
    runtime.Step(kRippleFrame);
    EXPECT_TRUE(Near(material.GetVector("_Drop1"), {0.7f * 0.8f, 0.9f, 0.1f, 0}));
    EXPECT_TRUE(Near(material.GetVector("_Drop3"), {0.5f * 0.8f, 0.6f, 0.1f, 0}));
}

TEST_F(RippleEffectTest, WithoutACameraTheErrorIsLoggedAndTheScreenAspectUsed) {
    auto* ripple = Engine::SceneObject::Create("NoCamera")->AddComponent<RippleEffect>();
    ripple->Emit(0.5f, 0.5f);  // before its start: kept
    runtime.Step(kRippleFrame);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error, "error  it is null"), 1u);
    ASSERT_NE(ripple->material, nullptr);
    EXPECT_TRUE(Near(ripple->material->GetVector("_Params1"), {0.5f, 1, 0.8f, 0})) << "60 x 120 screen";
    // The x value is 0.5 times the screen aspect 60 / 120, which is 0.25. The age of 0.1 shows
    // that the droplet emitted before start survived it and aged by one frame.
    EXPECT_TRUE(Near(ripple->material->GetVector("_Drop1"), {0.25f, 0.5f, 0.1f, 0}));
}

TEST_F(RippleEffectTest, AnUnknownShaderShowsTheFrameUnchangedAndIsReportedOnce) {
    RippleEffect* ripple = CameraRipple();
    ripple->shader = "NoSuch/Shader";
    runtime.Step(kRippleFrame);
    // Puts a live droplet in place, so that any ripple drawn would change the picture.
    ripple->Emit(0.5f, 0.5f);
    Engine::PixelImage source(8, 8);
    // Fills the image with varying bytes, wrapping past 255 (37 * 7 = 259 becomes 3), so a blank
    // or shifted copy would not match.
    for (std::size_t i = 0; i < source.rgba.size(); ++i) source.rgba[i] = static_cast<std::uint8_t>(i * 7);
    Engine::PixelImage destination(8, 8);
    // Three frames are drawn so that a message repeated per frame would push the count above 1.
    for (int frame = 0; frame < 3; ++frame) {
        ripple->OnRenderImage(source, destination);
        EXPECT_EQ(destination.rgba, source.rgba);
    }
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error, "NoSuch/Shader"), 1u);
}

TEST_F(RippleEffectTest, ThePrimaryPointerGoingDownStartsARippleAtTheFixedPoint) {
    RippleEffect* ripple = CameraRipple();
    auto* click = Engine::SceneObject::Create("Tap")->AddComponent<Orvane::ClickEmit>();
    click->ripple = ripple;
    click->x = 0.25f;
    click->y = 0.75f;
    runtime.Step(kRippleFrame);
    using Kind = Engine::PointerEvent::Kind;
    struct Case {
        const char* name;
        int pointer;
        Kind kind;
        bool emits;
    };
    const Case cases[] = {
        {"mouse button down", -1, Kind::Down, true},
        {"first finger down", 0, Kind::Down, true},
        {"second finger down", 1, Kind::Down, false},
        {"mouse button up", -1, Kind::Up, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the message count below belongs to this event alone.
        log.Sink().Clear();
        const int before = ripple->dropCount;
        // The event is at (10, 10), far from the component's x and y, and is handled in the
        // following step.
        runtime.input().pointerEvents.push_back({c.pointer, c.kind, {10, 10}});
        runtime.Step(kRippleFrame);
        EXPECT_EQ(ripple->dropCount, before + (c.emits ? 1 : 0));
        EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Info, "press mouse ."), c.emits ? 1u : 0u);
    }
    // The first press used droplet 0 and the second, by finger, used droplet 1. The position is
    // the one set in x and y, not that of the pointer.
    const Orvane::Droplet& first = ripple->droplets[0];
    EXPECT_EQ(first.position, Engine::Vector2(0.25f, 0.75f));
    // Two frames without a new event must not emit again, even though no release of the first
    // finger was sent.
    runtime.StepFrames(2, kRippleFrame);
    EXPECT_EQ(ripple->dropCount, 2) << "one ripple per press";

    // A tap with no ripple set is logged and does nothing else.
    click->ripple = nullptr;
    log.Sink().Clear();
    runtime.input().pointerEvents.push_back({-1, Kind::Down, {10, 10}});
    runtime.Step(kRippleFrame);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Info, "press mouse ."), 1u);
    EXPECT_EQ(ripple->dropCount, 2);
}

}  // namespace
