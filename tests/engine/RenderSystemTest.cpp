// The renderer subsystem: draw sources in order, the camera's clear colour and aspect,
// the post-process hook with shaders and materials, scaling to the back end's size, and
// the render types' registration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Backends.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace RenderTest {
namespace {

using Engine::Camera;
using Engine::Color;
using Engine::DrawList;
using Engine::Graphics;
using Engine::Material;
using Engine::PixelImage;
using Engine::RenderSystem;
using Engine::SceneObject;
using Engine::ShaderLibrary;

// Most tests here step a real runtime and judge the frame it produces. The fixture gives the
// render system an off-screen back end, a test adds draw sources, cameras or effects, and Frame()
// steps once and reads the pixels back for checking. The tests after the fixture call Graphics,
// Material and the registry directly. Shaders are found by name in a library shared by the whole
// process, so whatever registers one also unregisters it. Images store their top row first while
// screen coordinates start at the bottom left, which ScreenPixel converts.
Engine::RuntimeOptions Screen(int width, int height) {
    Engine::RuntimeOptions options;
    options.randomSeed = 7;
    // The profile is a separate object built from the default, so the sizes set below do not alter
    // what Default() hands out.
    options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    options.device->screenWidth = width;
    options.device->screenHeight = height;
    return options;
}

/// Inverts RGB, scaled by the material's "_Amount" (1 = full inversion), keeps alpha.
void InvertShader(const PixelImage& source, PixelImage& destination, const Material& material) {
    // An unset "_Amount" reads as 0, which turns this shader into a plain copy.
    const float amount = material.GetFloat("_Amount");
    // The loops run over the source's size, so the destination must already have the same size;
    // Graphics::Blit sees to that before it runs a shader.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint8_t* s = source.Pixel(x, y);
            std::uint8_t* d = destination.Pixel(x, y);
            // With amount 1 this is 255 - s, so 200 becomes 55; with 0.5 every input ends at
            // 127.5, cut to 127. The amount has to stay within 0 to 1, or the sum can leave the
            // byte range and the cast is undefined.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(s[c] + amount * (255 - 2 * s[c]));
            d[3] = s[3];
        }
}

/// Multiplies with the material's "_Tint" colour.
void TintShader(const PixelImage& source, PixelImage& destination, const Material& material) {
    const Color tint = material.GetColor("_Tint");
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint8_t* s = source.Pixel(x, y);
            // Store takes channels from 0 to 1, hence the division. Alpha is written as 1 whatever
            // the source or the tint holds.
            Graphics::Store(destination, x, y, {s[0] / 255.0f * tint.r, s[1] / 255.0f * tint.g, s[2] / 255.0f * tint.b, 1});
        }
}

/// A post-process component running its material through Graphics::Blit.
class Effect : public Engine::Behaviour, public Engine::PostProcessEffect {
public:
    explicit Effect(std::shared_ptr<Material> m) : material(std::move(m)) {}
    void OnRenderImage(const PixelImage& source, PixelImage& destination) override {
        // Counted before the blit, so a call whose shader lookup throws still counts.
        ++calls;
        Graphics::Blit(source, destination, material.get());
    }
    // Shared with the test, which changes parameters or swaps the whole material between frames.
    std::shared_ptr<Material> material;
    int calls = 0;
};

// Members are initialised before the constructor body runs, so the runtime and its render system
// exist when the back end is set.
class RenderSystemTest : public ::testing::Test {
protected:
    RenderSystemTest() {
        ShaderLibrary::Register("Test/Invert", InvertShader);
        ShaderLibrary::Register("Test/Tint", TintShader);
        // Same size as the screen given to the runtime, so quad coordinates equal frame pixels
        // unless a test changes the device.
        render.SetBackend(Engine::MakeOffscreenBackend(64, 64));
    }
    ~RenderSystemTest() override {
        ShaderLibrary::Unregister("Test/Invert");
        ShaderLibrary::Unregister("Test/Tint");
    }
    PixelImage Frame() {
        runtime.Step(0.016f);
        PixelImage frame;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns an image.
        EXPECT_TRUE(render.backend()->ReadPixels(frame));
        return frame;
    }

    // Must stay declared above render, whose initialiser asks this runtime for the subsystem.
    Engine::Runtime runtime{Screen(64, 64)};
    RenderSystem& render = runtime.Subsystem<RenderSystem>();
};

TEST_F(RenderSystemTest, SourcesDrawByOrderAndCanBeRemoved) {
    std::vector<int> calls;
    // The highest order is added first, so the sequence checked below can only come from the order
    // numbers, not from insertion.
    render.AddDrawSource(1000, [&](DrawList& list) {
        calls.push_back(1000);
        list.Add(SolidQuad(0, 0, 32, 32, Color::green));
    });
    // The returned handle is what RemoveDrawSource takes later; the lambda itself cannot be named
    // again.
    const int ui = render.AddDrawSource(0, [&](DrawList& list) {
        calls.push_back(0);
        list.Add(SolidQuad(0, 0, 48, 48, Color::red));
    });
    render.AddDrawSource(0, [&](DrawList&) { calls.push_back(1); });  // same order: after the first

    PixelImage frame = Frame();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 1000}));
    // (10, 10) lies in both quads, (40, 40) only in the 48-pixel red one, and (60, 60) in neither.
    EXPECT_SCREEN_PIXEL(frame, 10, 10, (Rgba{0, 255, 0, 255}));  // the overlay on top
    EXPECT_SCREEN_PIXEL(frame, 40, 40, (Rgba{255, 0, 0, 255}));
    EXPECT_SCREEN_PIXEL(frame, 60, 60, (Rgba{0, 0, 0, 255}));    // no camera: black
    // Three sources ran but the third adds no quad, so the list holds two.
    EXPECT_EQ(render.lastDrawList().quads.size(), 2u);

    render.RemoveDrawSource(ui);
    calls.clear();
    frame = Frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 1000}));
    EXPECT_SCREEN_PIXEL(frame, 40, 40, (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderSystemTest, AFailingSourceIsLoggedAndTheFrameGoesOn) {
    // The throwing source has the lower order and runs first; the white quad of the next one shows
    // that the exception ends only its own source.
    render.AddDrawSource(0, [](DrawList&) { throw Engine::InvalidOperationError("broken source"); });
    render.AddDrawSource(1, [](DrawList& list) { list.Add(SolidQuad(0, 0, 8, 8, Color::white)); });
    Engine::ScopedLogCapture cap;
    const PixelImage frame = Frame();
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "broken source"), 1u);
    EXPECT_SCREEN_PIXEL(frame, 4, 4, (Rgba{255, 255, 255, 255}));
}

TEST_F(RenderSystemTest, MainCameraClearsWithItsBackgroundAndGivesTheAspect) {
    SceneObject* first = SceneObject::Create("Main Camera");
    Camera* camera = first->AddComponent<Camera>();
    camera->SetBackgroundColor(Color::blue);
    Camera* second = SceneObject::Create("Other")->AddComponent<Camera>();
    second->SetBackgroundColor(Color::red);
    EXPECT_EQ(Camera::main(), camera);
    // Both cameras are active, so blue also shows that the second one's red does not clear over
    // the main camera's colour.
    EXPECT_SCREEN_PIXEL(Frame(), 5, 5, (Rgba{0, 0, 255, 255}));

    first->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    EXPECT_SCREEN_PIXEL(Frame(), 5, 5, (Rgba{255, 0, 0, 255}));
    first->SetActive(true);
    EXPECT_EQ(Camera::main(), second);  // re-enabled cameras queue up behind

    runtime.device().screenWidth = 1080;
    runtime.device().screenHeight = 2400;
    // 1080 / 2400 = 0.45, taken from the device's current size and not from the 64 x 64 back end.
    EXPECT_FLOAT_EQ(camera->aspect(), 0.45f);
    camera->SetAspect(2.0f);
    // A set aspect overrides the screen's until ResetAspect returns to the derived value.
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 0.45f);
    EXPECT_EQ(camera->pixelWidth(), 1080);
}

TEST_F(RenderSystemTest, PostProcessComponentsReworkTheFrameInOrder) {
    // Covers the left half only, so x = 10 samples the quad and x = 50 the camera's background.
    render.AddDrawSource(0, [](DrawList& list) { list.Add(SolidQuad(0, 0, 32, 64, Color(1, 0.5f, 0))); });
    SceneObject* object = SceneObject::Create("Camera");
    object->AddComponent<Camera>()->SetBackgroundColor(Color::black);

    auto invert = std::make_shared<Material>("Test/Invert");
    invert->SetFloat("_Amount", 1.0f);
    auto tint = std::make_shared<Material>("Test/Tint");
    tint->SetColor("_Tint", Color(0.5f, 1, 1));
    // Effects run in the order they are added, and the expected colours depend on it: tinting
    // first would leave red at about 128 instead of 0 on the left, and 255 instead of 128 on the
    // right.
    Effect* first = object->AddComponent<Effect>(invert);
    Effect* second = object->AddComponent<Effect>(tint);

    // Inverted, then halved in red: (1, .5, 0) -> (0, .5, 1) -> (0, .5, 1); black -> white -> (.5, 1, 1).
    PixelImage frame = Frame();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_SCREEN_PIXEL(frame, 10, 10, (Rgba{0, 127, 255, 255}), 2);
    EXPECT_SCREEN_PIXEL(frame, 50, 10, (Rgba{128, 255, 255, 255}), 2);

    // A disabled effect is skipped; the parameters are read every frame.
    second->SetEnabled(false);
    // At 0 the invert shader copies, so the drawn colours come back although the first effect
    // still runs.
    invert->SetFloat("_Amount", 0.0f);
    frame = Frame();
    EXPECT_EQ(second->calls, 1);
    EXPECT_SCREEN_PIXEL(frame, 10, 10, (Rgba{255, 128, 0, 255}), 2);
    EXPECT_SCREEN_PIXEL(frame, 50, 10, (Rgba{0, 0, 0, 255}), 2);

    // Without a shader of that name the frame stays as drawn and the failure is logged.
    first->material = std::make_shared<Material>("Test/Missing");
    Engine::ScopedLogCapture cap;
    frame = Frame();
    // Exactly one entry, since the disabled second effect does not run and one frame was stepped.
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "Test/Missing"), 1u);
    EXPECT_SCREEN_PIXEL(frame, 10, 10, (Rgba{255, 128, 0, 255}), 2);
}

TEST_F(RenderSystemTest, QuadsAreScaledWhenTheBackEndIsSmallerThanTheScreen) {
    // Changed after the back end was set, so the scale has to follow the device size at the time
    // of the frame.
    runtime.device().screenWidth = 128;
    runtime.device().screenHeight = 256;
    // Scaled by 64/128 across and 64/256 up, the quad lands on pixels 32 to 64 in both directions;
    // the two black checks lie just left of it and below it.
    render.AddDrawSource(0, [](DrawList& list) { list.Add(SolidQuad(64, 128, 64, 128, Color::white)); });
    const PixelImage frame = Frame();  // 64 x 64: half the width, a quarter of the height
    EXPECT_SCREEN_PIXEL(frame, 40, 40, (Rgba{255, 255, 255, 255}));
    EXPECT_SCREEN_PIXEL(frame, 20, 40, (Rgba{0, 0, 0, 255}));
    EXPECT_SCREEN_PIXEL(frame, 40, 20, (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderSystemTest, OnlyFramesWithABackEndRunTheSources) {
    // Replaces the fixture's back end before any frame has run, so its frame number counts just
    // the three steps below.
    render.SetBackend(Engine::MakeNullBackend(64, 64));
    int calls = 0;
    render.AddDrawSource(0, [&](DrawList& list) {
        ++calls;
        list.Add(SolidQuad(0, 0, 1, 1, Color::white));
    });
    runtime.StepFrames(3, 0.016f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(render.backend()->frameNumber(), 3);
    EXPECT_EQ(render.lastDrawList().quads.size(), 1u);
    // Headless: no draw list is built, the frame is still counted.
    render.SetBackend(nullptr);
    runtime.Step(0.016f);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(render.lastDrawList().quads.empty());
    // The render system's own count spans back ends: three frames with the null one and one
    // without.
    EXPECT_EQ(render.frameCount(), 4);
}

TEST(RenderGraphicsTest, BlitCopiesOrRunsTheNamedShader) {
    PixelImage source(3, 2);
    Fill(source, 0, 0, 3, 2, {10, 20, 30, 255});
    // Row 1 counts from the top, so this is the bottom right pixel, read below as screen (2, 0).
    Fill(source, 2, 1, 1, 1, {200, 100, 0, 128});

    PixelImage copy;
    Graphics::Blit(source, copy);
    EXPECT_EQ(copy.rgba, source.rgba);

    ShaderLibrary::Register("Test/Invert2", InvertShader);
    Material material("Test/Invert2");
    material.SetFloat("_Amount", 1.0f);
    PixelImage inverted(1, 1);  // resized to the source
    Graphics::Blit(source, inverted, &material);
    ASSERT_EQ(inverted.width, 3);
    ASSERT_EQ(inverted.height, 2);
    // 255 - 200 = 55, 255 - 100 = 155, 255 - 0 = 255, and alpha passes through.
    EXPECT_TRUE(Near(ScreenPixel(inverted, 2, 0), {55, 155, 255, 128}));
    Graphics::Blit(inverted, inverted, &material);  // in place works on a copy
    // Inverting twice restores each byte exactly, as 255 - (255 - s) = s involves no rounding.
    EXPECT_EQ(inverted.rgba, source.rgba);
    ShaderLibrary::Unregister("Test/Invert2");

    // The shader is looked up when the blit runs, so a material made while the name was registered
    // still throws once it is gone.
    EXPECT_THROW(Graphics::Blit(source, copy, &material), Engine::NotFoundError);
}

TEST(RenderGraphicsTest, SampleIsBilinearWithBottomLeftOriginAndClampedEdges) {
    PixelImage image(2, 2);
    Fill(image, 0, 0, 2, 1, {255, 255, 255, 255});  // top row white
    Fill(image, 0, 1, 2, 1, {0, 0, 0, 255});        // bottom row black
    // With two rows the texel centres sit at v = 0.25 and 0.75, where one row alone counts; v =
    // 0.5 mixes both equally.
    EXPECT_NEAR(Graphics::Sample(image, 0.5f, 0.25f).r, 0.0f, 1e-5);   // bottom texel centre
    EXPECT_NEAR(Graphics::Sample(image, 0.5f, 0.75f).r, 1.0f, 1e-5);   // top texel centre
    EXPECT_NEAR(Graphics::Sample(image, 0.5f, 0.5f).r, 0.5f, 1e-5);    // halfway
    // Both coordinates lie outside 0 to 1 and are held at the left and top edges, giving the white
    // row.
    EXPECT_NEAR(Graphics::Sample(image, -3.0f, 9.0f).r, 1.0f, 1e-5);   // clamped
    const Engine::Texture2D texture("grad", 2, 2, image.rgba);
    EXPECT_NEAR(Graphics::Sample(texture, 0.5f, 0.5f).r, 0.5f, 1e-5);
    EXPECT_NEAR(Graphics::Sample(texture, 0.5f, 0.75f).a, 1.0f, 1e-5);
}

TEST(RenderMaterialTest, ParametersByNameWithZeroDefaults) {
    Material m("Ripple");
    // Checked before any setter runs: a getter's zero default alone cannot tell an unset parameter
    // from one set to zero.
    EXPECT_FALSE(m.HasProperty("_Drop1"));
    EXPECT_EQ(m.GetFloat("_SeaLevel"), 0.0f);
    EXPECT_EQ(m.GetVector("_Drop1"), Engine::Vector4());
    EXPECT_EQ(m.GetColor("_Reflection"), Color::clear);
    EXPECT_EQ(m.GetTexture("_GradTex"), nullptr);
    m.SetVector("_Drop1", {0.5f, 0.25f, 1.0f, 0.0f});
    m.SetColor("_Reflection", Color::gray);
    m.SetFloat("_SeaLevel", -1.0f);
    EXPECT_TRUE(m.HasProperty("_Drop1"));
    EXPECT_TRUE(m.HasProperty("_Reflection"));
    EXPECT_EQ(m.GetVector("_Drop1"), Engine::Vector4(0.5f, 0.25f, 1.0f, 0.0f));
    EXPECT_EQ(m.GetColor("_Reflection"), Color::gray);
    EXPECT_EQ(m.GetFloat("_SeaLevel"), -1.0f);
    EXPECT_EQ(m.shaderName(), "Ripple");
}

TEST(RenderReflectionTest, CameraAndMaterialAreRegisteredForTemplatesAndScripts) {
    Engine::Runtime runtime(Screen(100, 50));
    const Engine::TypeInfo* camera = Engine::Registry::Instance().FindByName("Engine::Camera");
    ASSERT_NE(camera, nullptr);
    SceneObject* object = SceneObject::Create("cam");
    // Adds the component through its type description alone, the way code without the C++ type has
    // to; the cast below confirms that a real Camera was made.
    Engine::Component* added = object->AddComponent(*camera);
    ASSERT_NE(dynamic_cast<Camera*>(added), nullptr);
    EXPECT_NE(Engine::Registry::Instance().FindByName("Engine::Material"), nullptr);
    EXPECT_NE(Engine::Registry::Instance().FindByScriptPath("Host.Engine.Graphics"), nullptr);
}

}  // namespace
}  // namespace RenderTest
