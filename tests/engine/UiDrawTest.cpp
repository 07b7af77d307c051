// UI quad emission: canvas order, hierarchy order, geometry from world corners (rotation
// and scale), sprite source rectangles, tints; the rich-text label's link hit test.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/render/Backends.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

// Builds small canvas trees, has the UI emit its quads into a draw list, and checks their order,
// corners, source rectangles and tints. Emission reads the scene as it stands, so a test can
// change a transform or a colour and emit straight away, without a frame step. One test also steps
// a frame to see the same quads arrive in the render system. The link test emits nothing: it takes
// the link's box from the text renderer and asks the label what lies under a screen point.
class UiDrawTest : public UiFixture {
protected:
    DrawList Emit() {
        DrawList list;
        EmitUiQuads(list);
        return list;
    }
    // Corners are compared by index, so the order matters: for an unrotated quad it is
    // bottom-left, top-left, top-right, bottom-right. The expected list must not be longer than
    // the quad's corner array.
    static void ExpectCorners(const DrawQuad& q, std::initializer_list<Vector2> expected) {
        int i = 0;
        for (const Vector2& e : expected) {
            EXPECT_NEAR(q.corners[i].x, e.x, 1e-3f) << "corner " << i;
            EXPECT_NEAR(q.corners[i].y, e.y, 1e-3f) << "corner " << i;
            ++i;
        }
    }
};

TEST_F(UiDrawTest, CanvasesDrawBySortingOrderThenHierarchy) {
    SceneObject* top = UiTest::MakeCanvas("Top", 3);
    SceneObject* bottom = UiTest::MakeCanvas("Bottom", -1);
    UiTest::MakeImage("T", top, 0, 0, 10, 10)->SetColor(Color(1, 0, 0, 1));
    Image* parent = UiTest::MakeImage("B1", bottom, 0, 0, 10, 10);
    parent->SetColor(Color(0, 1, 0, 1));
    UiTest::MakeImage("B1child", parent->sceneObject(), 0, 0, 10, 10)->SetColor(Color(0, 0, 1, 1));
    UiTest::MakeImage("B2", bottom, 0, 0, 10, 10)->SetColor(Color(1, 1, 0, 1));
    SceneObject* nested = UiTest::MakeCanvas("Nested", 0, bottom);  // no override: bottom's order, in place
    UiTest::MakeImage("N", nested, 0, 0, 10, 10)->SetColor(Color(0, 1, 1, 1));

    const DrawList list = Emit();
    std::vector<Color> tints;
    for (const DrawQuad& q : list.quads) tints.push_back(q.tint);
    const std::vector<Color> expected = {Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1), Color(0, 1, 1, 1),
                                         Color(1, 0, 0, 1)};
    EXPECT_EQ(tints, expected);

    // The same list reaches the renderer as its order-0 source (when there is a back end).
    RenderSystem* render = runtime.FindSubsystem<RenderSystem>();
    ASSERT_NE(render, nullptr);
    render->SetBackend(MakeNullBackend(1000, 800));
    runtime.Step(0.016f);
    ASSERT_EQ(render->lastDrawList().quads.size(), 5u);
    EXPECT_EQ(render->lastDrawList().quads[4].tint, Color(1, 0, 0, 1));
}

TEST_F(UiDrawTest, RootCanvasesDrawInHierarchyOrderWithWhatLiesAboveThem) {
    // Root canvases below plain objects, enabled in another order than the hierarchy's:
    // drawn in hierarchy order, with the canvas groups above them, and not at all below an
    // object whose only canvas is disabled.
    SceneObject* first = SceneObject::Create("first");
    SceneObject* second = SceneObject::Create("second");
    second->AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* hidden = SceneObject::Create("hidden", SceneObject::TransformKind::Rect);
    hidden->AddComponent<Canvas>()->SetEnabled(false);
    SceneObject* late = UiTest::MakeCanvas("late");
    late->transform()->SetParent(first->transform(), false);
    SceneObject* early = UiTest::MakeCanvas("early");
    early->transform()->SetParent(second->transform(), false);
    SceneObject* below = UiTest::MakeCanvas("below");
    below->transform()->SetParent(hidden->transform(), false);
    UiTest::MakeImage("L", late, 0, 0, 10, 10)->SetColor(Color(1, 0, 0, 1));
    UiTest::MakeImage("E", early, 0, 0, 10, 10)->SetColor(Color(0, 1, 0, 1));
    UiTest::MakeImage("B", below, 0, 0, 10, 10)->SetColor(Color(0, 0, 1, 1));

    const DrawList list = Emit();
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].tint, Color(1, 0, 0, 1));
    EXPECT_EQ(list.quads[1].tint, Color(0, 1, 0, 0.5f));

    first->transform()->SetAsLastSibling();  // order follows the hierarchy of the moment
    hidden->GetComponent<Canvas>()->SetEnabled(true);  // "below" is nested now, drawn in its order
    const DrawList moved = Emit();
    ASSERT_EQ(moved.quads.size(), 3u);
    EXPECT_EQ(moved.quads[0].tint, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(moved.quads[1].tint, Color(0, 0, 1, 1));
    EXPECT_EQ(moved.quads[2].tint, Color(1, 0, 0, 1));
}

TEST_F(UiDrawTest, RotatedScaledImageQuadUsesWorldCorners) {
    runtime.device().screenWidth = 400;
    runtime.device().screenHeight = 200;
    SceneObject* root = UiTest::MakeCanvas("C");
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.0f;  // 200 x 100 UI units over 400 x 200 pixels
    Image* image = UiTest::MakeImage("I", root, 0, 0, 20, 10);
    RectTransform* rt = image->rectTransform();
    // The pivot has to be central for the anchored position to mean the image's centre and for the
    // rotation to turn about it.
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetAnchoredPosition(Vector2(100, 50));  // the canvas centre
    rt->SetLocalScale(Vector3(1.5f, 1.0f, 1.0f));
    rt->SetLocalEulerAngles(Vector3(0, 0, 90));
    image->SetColor(Color(1, 1, 1, 0.8f));
    // The group's alpha multiplies the image's own: 0.5 * 0.8 = 0.4 in the emitted tint.
    root->AddComponent<CanvasGroup>()->alpha = 0.5f;

    const DrawList list = Emit();
    ASSERT_EQ(list.quads.size(), 1u);
    const DrawQuad& q = list.quads[0];
    // 30 x 10 units -> 60 x 20 pixels around (200, 100), turned a quarter counter-clockwise:
    // the bottom-left corner (-30, -10) goes to (+10, -30).
    ExpectCorners(q, {Vector2(210, 70), Vector2(190, 70), Vector2(190, 130), Vector2(210, 130)});
    EXPECT_EQ(q.image.pixels, nullptr);  // no sprite: a solid rectangle
    EXPECT_NEAR(q.tint.a, 0.4f, 1e-6f);
}

TEST_F(UiDrawTest, SpriteAndRawImageSampleTheirSourceRects) {
    // Four bytes per pixel, all at full value. The test keeps ownership of the texture and the
    // sprite; the components are handed plain pointers, so both must stay alive while quads are
    // emitted.
    auto texture = std::make_unique<Texture2D>("atlas", 64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255));
    auto sprite = std::make_unique<Sprite>("icon", Ref<Texture2D>(texture.get()), Rect(8, 4, 16, 12), Vector2(0.5f, 0.5f));
    SceneObject* c = UiTest::MakeCanvas("C");
    Image* image = UiTest::MakeImage("I", c, 0, 0, 100, 100);
    image->SetSprite(sprite.get());
    // Replaces the 100 x 100 size with the sprite's 16 x 12.
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().width, 16.0f);
    EXPECT_EQ(image->rectTransform()->rect().height, 12.0f);
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    // Filling a quarter horizontally cuts both the quad and its source: 16 * 0.25 = 4 wide, with
    // the height still 12.
    image->SetFillAmount(0.25f);

    RawImage* raw = UiTest::MakeRect("R", c, 0, 0, 10, 10)->AddComponent<RawImage>();
    raw->SetTexture(texture.get());
    // The uv rectangle counts from the bottom of the texture, while the emitted source counts rows
    // from the top. The lowest quarter of 32 rows therefore starts at row 32 * (1 - 0.25) = 24 and
    // is 8 high; across, 0.5 * 64 gives 32 for both start and width.
    raw->uvRect = Rect(0.5f, 0.0f, 0.5f, 0.25f);  // bottom-right quarter strip

    const DrawList list = Emit();
    ASSERT_EQ(list.quads.size(), 2u);
    const DrawQuad& q = list.quads[0];
    EXPECT_EQ(q.image.width, 64);
    EXPECT_NE(q.image.pixels, nullptr);
    EXPECT_EQ(q.source, Rect(8, 4, 4, 12));  // the left quarter of the sprite
    ExpectCorners(q, {Vector2(0, 0), Vector2(0, 12), Vector2(4, 12), Vector2(4, 0)});
    EXPECT_EQ(list.quads[1].source, Rect(32, 24, 32, 8));  // rows counted from the top

    image->SetMaterial(nullptr);  // the default material
    EXPECT_EQ(image->material(), nullptr);
}

TEST_F(UiDrawTest, LinkUnderAScreenPoint) {
    SceneObject* c = UiTest::MakeCanvas("C");
    SceneObject* o = UiTest::MakeRect("Label", c, 100, 100, 600, 100);
    auto* label = o->AddComponent<RichTextLabel>();
    label->fontSize = 30;
    label->SetText("Read <link=\"terms\">the terms</link> now");
    // Rendering with the label's own settings yields the link's real box, so the test does not
    // depend on fixed glyph sizes.
    const TextImage image = TextRenderer::Render(label->Settings());
    ASSERT_EQ(image.links.size(), 1u);
    ASSERT_FALSE(image.links[0].boxes.empty());
    const Rect box = image.links[0].boxes[0];
    // The box is relative to the label's lower-left corner, which lies at (100, 100) on the
    // screen.
    const Vector2 inside(100 + box.x + box.width * 0.5f, 100 + box.y + box.height * 0.5f);
    EXPECT_EQ(label->GetLinkAt(inside), "terms");
    EXPECT_EQ(label->GetLinkAt(Vector2(100 + box.x - 5, inside.y)), "");  // on "Read"
    EXPECT_EQ(label->GetLinkAt(Vector2(50, 50)), "");                      // outside the label
    EXPECT_EQ(label->GetLinkText("terms"), "the terms");

    // Moved and rotated half a turn about its centre: the point maps through the rotation.
    RectTransform* rt = o->rectTransform();
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // With the pivot now central, this position keeps the 600 x 100 label over the same area,
    // 100..700 by 100..200.
    rt->SetAnchoredPosition(Vector2(400, 150));
    rt->SetLocalEulerAngles(Vector3(0, 0, 180));
    // Half a turn about (400, 150) sends (x, y) to (800 - x, 300 - y). With x = 100 + dx and y =
    // 100 + dy, that is (700 - dx, 200 - dy).
    const Vector2 turned(700 - (box.x + box.width * 0.5f), 200 - (box.y + box.height * 0.5f));
    EXPECT_EQ(label->GetLinkAt(turned), "terms");
}

}  // namespace
