// The screenshot test: a UI template with an image, an English and a Chinese text and a
// slider at 0.75, rendered off-screen without a display and compared with the reference
// PNG in tests/data/render within a small per-pixel tolerance.
//
// To regenerate the reference after an intended change of the drawing, run this test
// with ORVANE_UPDATE_REFERENCE=1 and look at the new PNG before keeping it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RenderTemplateScene.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Slider.h"
#include "support/TempDir.h"

namespace RenderTest {
namespace {

TEST(RenderScreenshotTest, TemplateRendersLikeTheReferencePng) {
    Engine::Runtime runtime(TemplateScene::Options());
    TemplateScene scene;
    Engine::SceneObject* root = scene.Build();
    ASSERT_NE(root, nullptr);
    auto* slider = root->transform()->Find("Slider")->sceneObject()->GetComponent<Engine::Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);

    TestSupport::TempDir dir("orvane-screenshot");
    const std::string shot = dir("frame.png");
    auto& render = runtime.Subsystem<Engine::RenderSystem>();
    render.SetBackend(Engine::MakeOffscreenBackend(TemplateScene::kWidth, TemplateScene::kHeight));
    render.backend()->SetScreenshot(TemplateScene::kFrame, shot);
    runtime.StepFrames(TemplateScene::kFrame + 1, 1.0f / 30.0f);  // one more: only frame 3 is written
    ASSERT_TRUE(render.backend()->screenshotWritten()) << render.backend()->screenshotError();

    Engine::PixelImage actual;
    ASSERT_TRUE(LoadPng(shot, actual));
    const std::filesystem::path reference = TemplateScene::ReferencePath();
    if (const char* update = std::getenv("ORVANE_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written to " << reference << "; look at it before keeping it";
    }
    Engine::PixelImage expected;
    ASSERT_TRUE(LoadPng(reference.string(), expected))
        << "no reference at " << reference << " (make it with ORVANE_UPDATE_REFERENCE=1)";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // Font rasterisation may differ by a step between library builds: a small tolerance
    // per channel, and no pixel beyond it.
    const long different = CountDifferent(actual, expected, 24);
    if (different != 0) {
        const auto kept = std::filesystem::temp_directory_path() / "orvane-screenshot-actual.png";
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << different << " pixels differ from " << reference << "; this run's frame is " << kept;
    }
}

}  // namespace
}  // namespace RenderTest
