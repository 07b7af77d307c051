// Labels draw their last bitmap again while nothing about them changes, also when a screen
// holds more label pixels than the renderer's result cache: the cache then dropped and
// rasterised every label again each frame (a keno board at phone resolution did).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/render/Backends.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextRenderer.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

constexpr int kReuseSide = 400;  // a 400 x 400 label is a 640 KB bitmap
constexpr int kReuseLabels = 12;  // 7.5 MB of labels, above the cache's bound

std::vector<std::uint64_t> TextImageIds(Runtime& runtime) {
    runtime.Step(0.016f);
    std::vector<std::uint64_t> ids;
    for (const DrawQuad& q : runtime.Subsystem<RenderSystem>().lastDrawList().quads) ids.push_back(q.image.id);
    return ids;
}

}  // namespace

TEST(TextReuse, UnchangedLabelsKeepTheirBitmapsAndChangedOnesAreMadeAgain) {
    static_assert(std::size_t{kReuseSide} * kReuseSide * 4 * kReuseLabels > TextRenderer::kMaxCachedBytes);
    TextRenderer::ClearCache();
    RuntimeOptions options;
    options.randomSeed = 1;
    Runtime runtime(options);
    runtime.device().screenWidth = kReuseSide;
    runtime.device().screenHeight = kReuseSide;
    runtime.Subsystem<RenderSystem>().SetBackend(MakeOffscreenBackend(kReuseSide, kReuseSide));
    SceneObject* canvas = UiTest::MakeCanvas("Canvas");
    std::vector<Text*> labels;
    for (int i = 0; i < kReuseLabels; ++i) {
        Text* label = UiTest::MakeRect("Label" + std::to_string(i), canvas, 0, 0, kReuseSide, kReuseSide)->AddComponent<Text>();
        label->SetText("label " + std::to_string(i));
        labels.push_back(label);
    }

    const std::vector<std::uint64_t> first = TextImageIds(runtime);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kReuseLabels));
    EXPECT_EQ(TextImageIds(runtime), first) << "an unchanged frame rasterised labels again";

    labels[3]->SetText("changed");
    std::vector<std::uint64_t> changed = TextImageIds(runtime);
    ASSERT_EQ(changed.size(), first.size());
    for (int i = 0; i < kReuseLabels; ++i) {
        if (i == 3) EXPECT_NE(changed[i], first[i]) << "the changed label kept its old bitmap";
        else EXPECT_EQ(changed[i], first[i]) << "label " << i;
    }

    // New fonts: every label is made again.
    TextRenderer::SetFontPaths(TextRenderer::LatinFontPath(), TextRenderer::FallbackFontPath());
    const std::vector<std::uint64_t> refonted = TextImageIds(runtime);
    ASSERT_EQ(refonted.size(), first.size());
    for (int i = 0; i < kReuseLabels; ++i) EXPECT_NE(refonted[i], changed[i]) << "label " << i;
}
