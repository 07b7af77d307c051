// The UI keeps its canvas walk and every transform its world matrix between frames; each
// kind of change must still reach the very next frame. Every row changes a warm scene
// (drawn once, caches filled) and compares its next frame with the same scene built cold
// with the change made before its first frame: the draw lists and the off-screen pixels
// must match, and the frame must differ from the one before the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/render/Backends.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// Compares frames as plain values, so that pictures from separate runtimes can be set side by
// side. A Run joins a runtime, an off-screen back end and the scene of Screen; Capture steps one
// frame and reduces it to a Frame; ExpectSameFrame compares two of those. The table test applies
// each Row to a scene that has drawn and to one that has not. The last test checks the identity of
// the shared canvas walk, which both drawing and ray casting use.
constexpr int kWidth = 160;
// The same size goes to the device and to the off-screen target, so one UI unit starts out as one
// pixel.
constexpr int kHeight = 120;

/// Two textures with different pixels (the atlas changes when a sprite is swapped).
std::vector<std::uint8_t> Pixels(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba;
    // The count has to agree with the 16 x 16 size given to the textures below: 256 pixels of four
    // bytes, 1024 bytes, all opaque.
    for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return rgba;
}

/// A small screen: a canvas with a group, a panel holding two images (one with a sprite),
/// a label and a second panel to move things into.
struct Screen {
    // Textures are declared before the sprites that refer to them. Members are destroyed in
    // reverse order, so the sprites go first.
    std::unique_ptr<Texture2D> red = std::make_unique<Texture2D>("red", 16, 16, Pixels(255, 0, 0));
    std::unique_ptr<Texture2D> blue = std::make_unique<Texture2D>("blue", 16, 16, Pixels(0, 0, 255));
    std::unique_ptr<Sprite> redSprite =
        std::make_unique<Sprite>("red", Ref<Texture2D>(red.get()), Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f));
    std::unique_ptr<Sprite> blueSprite =
        std::make_unique<Sprite>("blue", Ref<Texture2D>(blue.get()), Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f));
    // These are plain pointers into the scene and own nothing. Once a row destroys an object or
    // component, the matching pointer must not be used again.
    SceneObject* canvas = nullptr;
    CanvasGroup* group = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* other = nullptr;
    Image* first = nullptr;
    Image* second = nullptr;
    Text* label = nullptr;

    Screen() {
        canvas = UiTest::MakeCanvas("Canvas");
        group = canvas->AddComponent<CanvasGroup>();
        // A value below 1 makes the group visible in each tint, so switching the group off changes
        // the picture.
        group->alpha = 0.8f;
        panel = UiTest::MakeRect("Panel", canvas, 10, 10, 100, 80);
        other = UiTest::MakeRect("Other", canvas, -10, -10, 30, 30);  // in the top-right corner
        RectTransform* corner = other->rectTransform();
        // Anchoring to the top-right corner places this panel at 120..150 by 80..110 on the 160 x
        // 120 screen. It moves with the screen size, while the first panel keeps its place at the
        // bottom left.
        corner->SetAnchorMin(Vector2(1, 1));
        corner->SetAnchorMax(Vector2(1, 1));
        corner->SetPivot(Vector2(1, 1));
        UiTest::MakeImage("Corner", other, 5, 5, 10, 10)->SetColor(Color(1, 0.5f, 0, 1));
        first = UiTest::MakeImage("First", panel, 0, 0, 40, 40);
        first->SetSprite(redSprite.get());
        // The two images overlap at 20..40 on both axes inside the panel. Without that overlap a
        // changed sibling order would not alter any pixel.
        second = UiTest::MakeImage("Second", panel, 20, 20, 40, 30);
        second->SetColor(Color(0, 1, 0, 1));
        label = UiTest::MakeRect("Label", panel, 0, 50, 100, 30)->AddComponent<Text>();
        label->fontSize = 12;
        label->SetText("Win 100");
    }
};

/// What a frame shows: the draw list without its per-run ids and pointers, and the pixels.
struct Frame {
    struct Quad {
        int width, height;
        // Only the presence of pixels is kept, because their address differs between two runs that
        // draw the same picture.
        bool textured;
        Rect source;
        // Corners are flattened to x, y pairs and compared as exact floats, so even a tiny drift
        // between a cached and a new matrix fails.
        std::vector<float> corners;
        Color tint;
        bool operator==(const Quad&) const = default;
    };
    std::vector<Quad> quads;
    PixelImage pixels;
};

Frame Capture(Runtime& runtime) {
    // The draw list and the pixels are both read after this step, so they describe the same frame.
    runtime.Step(0.016f);
    RenderSystem& render = runtime.Subsystem<RenderSystem>();
    Frame frame;
    for (const DrawQuad& q : render.lastDrawList().quads) {
        Frame::Quad quad{q.image.width, q.image.height, q.image.pixels != nullptr, q.source, {}, q.tint};
        for (const Vector2& c : q.corners) quad.corners.insert(quad.corners.end(), {c.x, c.y});
        frame.quads.push_back(quad);
    }
    // An EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a Frame.
    EXPECT_TRUE(render.backend()->ReadPixels(frame.pixels));
    return frame;
}

using Change = std::function<void(Screen&, Runtime&)>;

struct Row {
    const char* kind;
    // The action runs on two separate scenes, so it has to reach everything through its arguments
    // and keep nothing from one call to the next.
    Change change;
};

class UiRedrawTest : public ::testing::Test {
protected:
    /// A fresh runtime drawing off-screen, with a screen built in it.
    struct Run {
        // The runtime is declared first because building a Screen creates scene objects in it. It
        // is also destroyed last, after the screen has released its textures and sprites.
        Runtime runtime;
        std::unique_ptr<Screen> screen;
        explicit Run(RuntimeOptions options) : runtime(std::move(options)) {
            // Size and back end are set before the screen is built, so the canvas is fitted to 160
            // x 120 from the start.
            runtime.device().screenWidth = kWidth;
            runtime.device().screenHeight = kHeight;
            runtime.Subsystem<RenderSystem>().SetBackend(MakeOffscreenBackend(kWidth, kHeight));
            screen = std::make_unique<Screen>();
        }
    };
    static RuntimeOptions Options() {
        RuntimeOptions o;
        // A fixed seed keeps the random state of the two runs equal.
        o.randomSeed = 1;
        return o;
    }
};

void ExpectSameFrame(const Frame& a, const Frame& b, const std::string& what) {
    EXPECT_EQ(a.quads, b.quads) << what;
    // The pixels catch what the quads cannot show: a quad records the size of its image but not
    // which image it is.
    EXPECT_EQ(a.pixels.rgba, b.pixels.rgba) << what;
}

TEST_F(UiRedrawTest, EveryKindOfChangeReachesTheNextFrame) {
    const Row rows[] = {
        {"colour", [](Screen& s, Runtime&) { s.second->SetColor(Color(1, 1, 0, 1)); }},
        {"colour alpha", [](Screen& s, Runtime&) { s.second->SetColor(Color(0, 1, 0, 0.5f)); }},
        {"image field (C++ write)",
         [](Screen& s, Runtime&) {
             // This is a direct write to a public field with no setter to announce it, so drawing
             // must read the current value.
             s.first->type = Image::Type::Filled;
             s.first->SetFillAmount(0.5f);
         }},
        {"canvas group alpha (field)", [](Screen& s, Runtime&) { s.group->alpha = 0.5f; }},
        {"canvas group off", [](Screen& s, Runtime&) { s.group->SetEnabled(false); }},
        {"sprite swapped", [](Screen& s, Runtime&) { s.first->SetSprite(s.blueSprite.get()); }},
        {"texture unloaded", [](Screen& s, Runtime&) { s.red.reset(); }},
        {"text", [](Screen& s, Runtime&) { s.label->SetText("Win 2,500"); }},
        {"text field", [](Screen& s, Runtime&) { s.label->fontSize = 20; }},
        {"move", [](Screen& s, Runtime&) { s.first->rectTransform()->SetAnchoredPosition(Vector2(5, 7)); }},
        {"rotate", [](Screen& s, Runtime&) { s.second->transform()->SetLocalEulerAngles(Vector3(0, 0, 30)); }},
        {"scale", [](Screen& s, Runtime&) { s.second->transform()->SetLocalScale(Vector3(0.5f, 2, 1)); }},
        {"resize", [](Screen& s, Runtime&) { s.first->rectTransform()->SetSizeDelta(Vector2(10, 60)); }},
        {"parent moved", [](Screen& s, Runtime&) { s.panel->rectTransform()->SetAnchoredPosition(Vector2(30, 0)); }},
        {"parent rotated", [](Screen& s, Runtime&) { s.panel->transform()->Rotate(Vector3(0, 0, 15)); }},
        {"parent stretched",
         [](Screen& s, Runtime&) {
             // With both anchors spread, the width is the panel's width plus the size delta of 40.
             // Widening the panel to 140 therefore makes this image 180 wide, although its own
             // size is not touched after that.
             s.second->rectTransform()->SetAnchorMax(Vector2(1, 0));  // follows the panel's width
             s.panel->rectTransform()->SetSizeDelta(Vector2(140, 80));
         }},
        {"reparent", [](Screen& s, Runtime&) { s.second->transform()->SetParent(s.other->transform(), false); }},
        {"reparent keeping the world place",
         [](Screen& s, Runtime&) {
             // The new parent is doubled just before the move, so the image needs a local scale of
             // 0.5 to keep its place. A stale world matrix of the parent would put it elsewhere.
             s.other->transform()->SetLocalScale(Vector3(2, 2, 1));
             s.first->transform()->SetParent(s.other->transform(), true);
         }},
        {"sibling order", [](Screen& s, Runtime&) { s.second->transform()->SetAsFirstSibling(); }},
        {"SetActive", [](Screen& s, Runtime&) { s.panel->SetActive(false); }},
        {"graphic disabled", [](Screen& s, Runtime&) { s.second->SetEnabled(false); }},
        {"destroyed", [](Screen& s, Runtime&) { Destroy(s.first->sceneObject()); }},
        {"component destroyed at once", [](Screen& s, Runtime&) { DestroyImmediate(s.second); }},
        {"image added",
         [](Screen& s, Runtime&) { UiTest::MakeImage("New", s.other, 0, 0, 8, 8)->SetColor(Color(1, 0, 1, 1)); }},
        {"nested canvas sorting",
         [](Screen& s, Runtime&) {
             SceneObject* nested = UiTest::MakeCanvas("Nested", 0, s.other);
             UiTest::MakeImage("OnTop", nested, 0, 0, 20, 20)->SetColor(Color(0, 1, 1, 1));
             Canvas* canvas = nested->GetComponent<Canvas>();
             // A nested canvas follows its parent's order until the override is on, so the -1
             // below takes effect only together with this line.
             canvas->SetOverrideSorting(true);
             canvas->SetSortingOrder(-1);  // under everything else
         }},
        {"screen size",
         [](Screen&, Runtime& rt) {
             // Only the device changes, to 80 x 240; the off-screen target keeps its 160 x 120
             // pixels.
             rt.device().screenWidth = kWidth / 2;
             rt.device().screenHeight = kHeight * 2;
         }},
        {"rect transform made from a plain one",
         [](Screen& s, Runtime&) {
             SceneObject* plain = SceneObject::Create("Plain", s.canvas->transform());
             s.panel->transform()->SetParent(plain->transform(), false);
             plain->transform()->SetLocalPosition(Vector3(3, 4, 0));
             // The conversion comes last, when the panel already hangs below this object and the
             // offset (3, 4) has been set on the plain transform. Both must survive the change of
             // kind.
             plain->UseRectTransform();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Frame warmAfter, warmBefore;
        {
            // The scope ends the warm runtime before the cold one starts, since scene objects are
            // created without naming a runtime. The frames outlive it because they hold only
            // copied values.
            Run warm(Options());
            warmBefore = Capture(warm.runtime);
            // A second frame without a change has to repeat the first. It also makes sure that the
            // change below meets filled caches.
            ExpectSameFrame(Capture(warm.runtime), warmBefore, "an unchanged frame");
            row.change(*warm.screen, warm.runtime);
            warmAfter = Capture(warm.runtime);
        }
        Frame cold;
        {
            Run fresh(Options());
            row.change(*fresh.screen, fresh.runtime);
            cold = Capture(fresh.runtime);
        }
        // Guards against an empty pass, where both runs ignore the change and so agree. Swapping
        // the sprite leaves the quads equal, as both textures are 16 x 16, so a difference in the
        // pixels alone is enough.
        EXPECT_FALSE(warmAfter.quads == warmBefore.quads && warmAfter.pixels.rgba == warmBefore.pixels.rgba)
            << "the change shows nowhere";
        ExpectSameFrame(warmAfter, cold, "the warm scene after the change against the cold one");
    }
}

TEST_F(UiRedrawTest, ANewBackendDrawsTheSamePictureAndTheRayCastSharesTheWalk) {
    Run run(Options());
    const Frame before = Capture(run.runtime);
    // The new back end has received nothing from earlier frames, so whatever the first one was
    // given must be supplied again.
    run.runtime.Subsystem<RenderSystem>().SetBackend(MakeOffscreenBackend(kWidth, kHeight));
    ExpectSameFrame(Capture(run.runtime), before, "after swapping the back end");

    // The walk is kept while nothing changes shape, and the pointer hits what is drawn.
    const std::shared_ptr<const CanvasWalk> kept = CurrentCanvasWalk();
    // The comparison is by pointer, not content. Holding kept also keeps its address in use, so a
    // rebuilt walk cannot compare equal by chance.
    EXPECT_EQ(CurrentCanvasWalk(), kept);
    // (45, 45) is (35, 35) inside the panel. Both images cover it, First with 0..40 and Second
    // with 20..60 by 20..50, and the later sibling is on top.
    EXPECT_EQ(RaycastTopmost(Vector2(45, 45)).sceneObject.Get(), run.screen->second->sceneObject());
    EXPECT_EQ(CurrentCanvasWalk(), kept);
    // A value change keeps it; a shape change replaces it (the old one stays readable).
    run.screen->second->SetColor(Color(0, 0, 0, 1));
    // The ray cast below finds nothing although the walk is the same object, so the group flags
    // are read at query time and not stored in the walk.
    run.screen->group->blocksRaycasts = false;
    EXPECT_EQ(CurrentCanvasWalk(), kept);
    EXPECT_EQ(RaycastTopmost(Vector2(45, 45)).sceneObject.Get(), nullptr);
    // Blocking is switched on again first, otherwise the last ray cast would miss for the wrong
    // reason.
    run.screen->group->blocksRaycasts = true;
    run.screen->second->sceneObject()->SetActive(false);
    const std::shared_ptr<const CanvasWalk> after = CurrentCanvasWalk();
    EXPECT_NE(after, kept);
    EXPECT_EQ(RaycastTopmost(Vector2(45, 45)).sceneObject.Get(), run.screen->first->sceneObject());
    // Stops the test before an empty list is indexed.
    ASSERT_FALSE(kept->batches.empty());
    // The old walk still lists the deactivated image, so it has exactly one graphic more than the
    // new one.
    EXPECT_EQ(kept->batches[0].graphics.size(), after->batches[0].graphics.size() + 1);
}

}  // namespace
