// The UI ray cast: topmost target by canvas sorting, override sorting and hierarchy,
// skipping what must not be hit.
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

// Checks which graphic a screen point hits, in what order several hits are listed, and how screen
// points map into a rotated rectangle. Most scenes stack images over one point, so the name of the
// winner tells which rule decided. Tests build canvases with the UiTest builders and then query
// the ray cast directly, without stepping a frame. The scene held by the inherited runtime is the
// shared state, so a test that builds several scenes in a row has to empty it in between.
class UiRaycastTest : public UiFixture {
protected:
    // Gives the name of the topmost hit, or an empty string when nothing is hit, so both outcomes
    // compare as text. The default point (50, 50) is the middle of the 100 x 100 images at the
    // origin.
    std::string Top(float x = 50, float y = 50) {
        const RaycastResult r = RaycastTopmost(Vector2(x, y));
        return r.isValid() ? r.sceneObject->name() : "";
    }
};

// In the cases about skipping, the object to be skipped is placed where it would win by order, so
// a rule that stopped working would change the name returned.
TEST_F(UiRaycastTest, TopmostFollowsSortingAndHierarchy) {
    struct Case {
        const char* what;
        std::function<void(UiRaycastTest&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"later sibling is on top",
         [](UiRaycastTest&) {
             SceneObject* c = UiTest::MakeCanvas("C");
             UiTest::MakeImage("First", c, 0, 0, 100, 100);
             UiTest::MakeImage("Second", c, 0, 0, 100, 100);
         },
         "Second"},
        {"a child draws over its parent",
         [](UiRaycastTest&) {
             SceneObject* c = UiTest::MakeCanvas("C");
             Image* parent = UiTest::MakeImage("Parent", c, 0, 0, 100, 100);
             UiTest::MakeImage("Child", parent->sceneObject(), 0, 0, 100, 100);
             // As the later sibling this image would beat Child if it covered (50, 50), but it
             // starts at 60.
             UiTest::MakeImage("Sibling", c, 60, 60, 100, 100);  // not under the point
         },
         "Child"},
        {"higher sorting order wins over hierarchy",
         [](UiRaycastTest&) {
             // The higher canvas is created first, so hierarchy order alone would pick OnLow.
             SceneObject* high = UiTest::MakeCanvas("High", 5);
             UiTest::MakeImage("OnHigh", high, 0, 0, 100, 100);
             SceneObject* low = UiTest::MakeCanvas("Low", 1);
             UiTest::MakeImage("OnLow", low, 0, 0, 100, 100);
         },
         "OnHigh"},
        {"equal orders keep hierarchy order",
         [](UiRaycastTest&) {
             UiTest::MakeImage("OnA", UiTest::MakeCanvas("A", 2), 0, 0, 100, 100);
             UiTest::MakeImage("OnB", UiTest::MakeCanvas("B", 2), 0, 0, 100, 100);
         },
         "OnB"},
        {"an override-sorting nested canvas sorts on its own",
         [](UiRaycastTest&) {
             SceneObject* root = UiTest::MakeCanvas("Root", 0);
             SceneObject* nested = UiTest::MakeCanvas("Nested", 10, root);
             // With the override on, the nested canvas competes with its own order: 10 beats the 5
             // of Other, although its root has 0.
             nested->GetComponent<Canvas>()->SetOverrideSorting(true);
             UiTest::MakeImage("InNested", nested, 0, 0, 100, 100);
             UiTest::MakeImage("OnOther", UiTest::MakeCanvas("Other", 5), 0, 0, 100, 100);
         },
         "InNested"},
        {"a nested canvas without override draws in its parent's order",
         [](UiRaycastTest&) {
             SceneObject* root = UiTest::MakeCanvas("Root", 0);
             // The same 10 has no effect here: the nested canvas takes part with the root's 0 and
             // loses to 5.
             SceneObject* nested = UiTest::MakeCanvas("Nested", 10, root);
             UiTest::MakeImage("InNested", nested, 0, 0, 100, 100);
             UiTest::MakeImage("OnOther", UiTest::MakeCanvas("Other", 5), 0, 0, 100, 100);
         },
         "OnOther"},
        {"ray-cast target off is passed over",
         [](UiRaycastTest&) {
             SceneObject* c = UiTest::MakeCanvas("C");
             UiTest::MakeImage("Below", c, 0, 0, 100, 100);
             UiTest::MakeImage("Label", c, 0, 0, 100, 100)->SetRaycastTarget(false);
         },
         "Below"},
        {"a canvas group that does not block is passed over",
         [](UiRaycastTest&) {
             SceneObject* c = UiTest::MakeCanvas("C");
             UiTest::MakeImage("Below", c, 0, 0, 100, 100);
             SceneObject* group = UiTest::MakeRect("Group", c, 0, 0, 100, 100);
             // The setting is on the group's object but has to reach the image below it in the
             // hierarchy.
             group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             UiTest::MakeImage("Inside", group, 0, 0, 100, 100);
         },
         "Below"},
        {"inactive objects and disabled graphics are passed over",
         [](UiRaycastTest&) {
             SceneObject* c = UiTest::MakeCanvas("C");
             UiTest::MakeImage("Below", c, 0, 0, 100, 100);
             // Two different switches are covered: one turns off the whole object, the other just
             // the image component.
             UiTest::MakeImage("Hidden", c, 0, 0, 100, 100)->sceneObject()->SetActive(false);
             UiTest::MakeImage("Disabled", c, 0, 0, 100, 100)->SetEnabled(false);
         },
         "Below"},
        {"a canvas without a ray caster is not hit",
         [](UiRaycastTest&) {
             UiTest::MakeImage("Hit", UiTest::MakeCanvas("A", 0), 0, 0, 100, 100);
             SceneObject* blind = UiTest::MakeCanvas("Blind", 9);
             // Order 9 would put this canvas in front, so disabling its ray caster must remove its
             // graphics from the search altogether.
             blind->GetComponent<GraphicRaycaster>()->SetEnabled(false);
             UiTest::MakeImage("NotHit", blind, 0, 0, 100, 100);
         },
         "Hit"},
        {"outside every rect nothing is hit",
         [](UiRaycastTest&) { UiTest::MakeImage("Far", UiTest::MakeCanvas("C"), 500, 500, 10, 10); }, ""},
    };
    for (const Case& c : cases) {
        // Objects from the previous case must be gone at once, before the next build. Otherwise
        // OnHigh with order 5 would still cover the point and win over OnB with order 2.
        for (SceneObject* root : runtime.scenes().loadedScenes().front()->GetRootGameObjects()) DestroyImmediate(root);
        c.build(*this);
        EXPECT_EQ(Top(), c.expected) << c.what;
    }
}

// The bar is centred on (300, 300) and 200 x 20 in size. It first spans x 200 to 400 and y 290 to
// 310; after the quarter turn it spans x 290 to 310 and y 200 to 400, so the two probe points swap
// results.
TEST_F(UiRaycastTest, RotatedRectIsHitByItsWorldCorners) {
    SceneObject* c = UiTest::MakeCanvas("C");
    Image* bar = UiTest::MakeImage("Bar", c, 0, 0, 200, 20);
    RectTransform* rt = bar->rectTransform();
    // With the pivot in the middle, the rotation turns the bar about its centre rather than about
    // a corner.
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetAnchoredPosition(Vector2(300, 300));
    EXPECT_EQ(Top(380, 300), "Bar");
    EXPECT_EQ(Top(300, 380), "");
    rt->SetLocalEulerAngles(Vector3(0, 0, 90));  // now upright
    EXPECT_EQ(Top(380, 300), "");
    EXPECT_EQ(Top(300, 380), "Bar");
    // The point is 5 off the bar's axis, so a hit position taken from the centre line or the pivot
    // would not match.
    const RaycastResult hit = RaycastTopmost(Vector2(305, 380));
    EXPECT_NEAR(hit.worldPosition.x, 305.0f, 1e-3f);
    EXPECT_NEAR(hit.worldPosition.y, 380.0f, 1e-3f);
}

// Canvas order comes first, then later siblings before earlier ones: Three is on the canvas with
// order 1, while Two and One share the canvas with order 0.
TEST_F(UiRaycastTest, RaycastAllListsTopmostFirst) {
    SceneObject* c = UiTest::MakeCanvas("C");
    UiTest::MakeImage("One", c, 0, 0, 100, 100);
    UiTest::MakeImage("Two", c, 0, 0, 100, 100);
    UiTest::MakeImage("Three", UiTest::MakeCanvas("Top", 1), 0, 0, 100, 100);
    std::vector<std::string> names;
    for (const RaycastResult& r : RaycastAll(Vector2(10, 10))) names.push_back(r.sceneObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Three", "Two", "One"}));
}

}  // namespace

namespace {

// Undoing the transform means subtracting the pivot position, turning back by 90 degrees and
// halving. For (200, 280) that is 80 up, so local x is 40, within the half width of 50.
TEST_F(UiRaycastTest, ScreenPointsConvertToRotatedRectLocalPoints) {
    SceneObject* c = UiTest::MakeCanvas("C");
    RectTransform* rt = UiTest::MakeRect("R", c, 0, 0, 100, 50)->rectTransform();
    rt->SetPivot(Vector2(0.5f, 0.5f));
    rt->SetAnchoredPosition(Vector2(200, 200));
    rt->SetLocalEulerAngles(Vector3(0, 0, 90));
    rt->SetLocalScale(Vector3(2, 2, 1));
    struct Case {
        Vector2 screen;
        Vector2 local;
        bool inside;
    };
    // Local x runs up the screen, local y to the left, two pixels per unit.
    for (const Case k : {Case{{200, 200}, {0, 0}, true}, Case{{200, 280}, {40, 0}, true},
                         Case{{160, 200}, {0, 20}, true}, Case{{200, 310}, {55, 0}, false}}) {
        Vector2 local;
        // Conversion succeeds for points outside the rectangle too: (200, 310) gives local x 55,
        // and just the containment check below rejects it.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, k.screen, local));
        EXPECT_NEAR(local.x, k.local.x, 1e-3f);
        EXPECT_NEAR(local.y, k.local.y, 1e-3f);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*rt, k.screen), k.inside);
    }
    // A zero x scale flattens the rectangle to a line, so the transform has no inverse. The call
    // must then return false and leave the output argument as it was.
    rt->SetLocalScale(Vector3(0, 1, 1));
    Vector2 untouched(7, 7);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, Vector2(200, 200), untouched));
    EXPECT_EQ(untouched, Vector2(7, 7));
}

}  // namespace
