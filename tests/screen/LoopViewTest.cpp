// The paced reveal and self-sizing beside the recycling list and grid views: the views ask
// it before they make an item, so items appear one by one as frames are stepped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/anim/LoopGridView.h"
#include "engine/anim/LoopListView2.h"
#include "engine/core/RectTransform.h"
#include "screen/ABaseLoopView.h"

namespace {

using Engine::LoopGridView;
using Engine::LoopListView2;
using Engine::SceneObject;
using Engine::Vector2;

constexpr auto kRect = SceneObject::TransformKind::Rect;
constexpr float kFrame = 1.0f / 64.0f;  // exact in binary: the clock adds up without rounding

/// A view of `View` whose window holds `visible` items of 100 x 100 in a column, with the
/// pacing beside it.
template <class View>
struct PacedView {
    explicit PacedView(int visible) {
        SceneObject* object = SceneObject::Create("View", kRect);
        object->rectTransform()->SetSizeDelta(Vector2(100, 100.0f * static_cast<float>(visible)));
        SceneObject* content = SceneObject::Create("Content", object->transform(), kRect);
        SceneObject* prefab = SceneObject::Create("Item", content->transform(), kRect);
        prefab->rectTransform()->SetSizeDelta(Vector2(100, 100));
        pacing = object->AddComponent<ABaseLoopView>();
        view = object->AddComponent<View>();
        view->content = content->rectTransform();
        view->ItemPrefabDataList = {Engine::ItemPrefabConfData{prefab, 0.0f, 0}};
    }
    View* view = nullptr;
    ABaseLoopView* pacing = nullptr;
};

class LoopViewTest : public EngineTest::RuntimeTest {
protected:
    LoopViewTest() { NoFixedSteps(); }

    void InitList(int count) {
        list.view->InitListView(count, [](LoopListView2* v, int) { return v->NewListViewItem("Item"); });
    }
    /// Steps frames until `n` items show or `frames` have run; the frame numbers (1 = the
    /// first after init) at which the count went up, one entry per new item.
    std::vector<int> RevealFrames(int n, int frames) {
        std::vector<int> at;
        for (int f = 1; f <= frames && list.view->ShownItemCount() < n; ++f) {
            const int before = list.view->ShownItemCount();
            runtime.Step(kFrame);
            for (int i = before; i < list.view->ShownItemCount(); ++i) at.push_back(f);
        }
        return at;
    }

    PacedView<LoopListView2> list{10};
};

TEST_F(LoopViewTest, DefaultCurveEasesFromFiftyToTenMillisecondsOverTwoSeconds) {
    const Engine::AnimationCurve curve = ABaseLoopView::DefaultDisplayCurve();
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 5.0f}) {
        const float s = std::clamp(t / 2.0f, 0.0f, 1.0f);
        EXPECT_NEAR(curve.Evaluate(t), 0.05f - 0.04f * (3 * s * s - 2 * s * s * s), 1e-6f) << t;
    }
    const ABaseLoopView fresh;
    EXPECT_FLOAT_EQ(fresh.displayOnePerTime, 0.2f);
    EXPECT_EQ(fresh.displayIdx, -1);
}

TEST_F(LoopViewTest, WithTheDefaultCurveItemsAppearOneByOneEverFaster) {
    list.pacing->enableIntervalDisplay = true;
    InitList(200);
    EXPECT_EQ(list.view->ShownItemCount(), 0);  // nothing before the first gap has passed
    EXPECT_FLOAT_EQ(list.pacing->displayOnePerTime, 0.05f);
    const std::vector<int> at = RevealFrames(10, 200);
    ASSERT_EQ(at.size(), 10u);
    // The first item after 0.05 s (four frames of 1/64 s), the next after a gap still
    // close to 0.05 s: four frames more.
    EXPECT_EQ(at[0], 4);
    EXPECT_EQ(at[1], 8);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i], at[i - 1]) << "one item per frame at most";

    // Later the gaps shrink below a frame: one item every frame, never more.
    PacedView<LoopListView2> longer{400};
    longer.pacing->enableIntervalDisplay = true;
    longer.view->InitListView(400, [](LoopListView2* v, int) { return v->NewListViewItem("Item"); });
    for (int f = 0; f < 2 * 64; ++f) runtime.Step(kFrame);  // two seconds
    const int shown = longer.view->ShownItemCount();
    EXPECT_LT(shown, 2 * 64);
    runtime.Step(kFrame);
    EXPECT_EQ(longer.view->ShownItemCount(), shown + 1);
    EXPECT_NEAR(longer.pacing->displayOnePerTime, 0.01f, 1e-6f);
}

TEST_F(LoopViewTest, AZeroCurveRevealsEverythingOnTheNextFrameAndOffRevealsAtOnce) {
    list.pacing->enableIntervalDisplay = true;
    list.pacing->displayCurve = Engine::AnimationCurve::Constant(0.0f, 2.0f, 0.0f);
    InitList(50);
    EXPECT_EQ(list.view->ShownItemCount(), 0);
    runtime.Step(kFrame);
    EXPECT_EQ(list.view->ShownItemCount(), 10);  // the whole window
    EXPECT_EQ(list.pacing->GetLastDisplayIndex(), ABaseLoopView::kShowAll);
    runtime.Step(kFrame);
    EXPECT_EQ(list.pacing->GetLastDisplayIndex(), ABaseLoopView::kShowAll);  // no overflow

    PacedView<LoopListView2> off{10};  // enableIntervalDisplay off (the default)
    off.view->InitListView(50, [](LoopListView2* v, int) { return v->NewListViewItem("Item"); });
    EXPECT_EQ(off.view->ShownItemCount(), 10);
    EXPECT_TRUE(off.pacing->CheckIndexCanShow(1000));
}

TEST_F(LoopViewTest, InitialisingAgainStartsTheRevealOver) {
    list.pacing->enableIntervalDisplay = true;
    InitList(20);
    RevealFrames(3, 200);
    ASSERT_EQ(list.view->ShownItemCount(), 3);
    InitList(20);
    EXPECT_EQ(list.view->ShownItemCount(), 0);
    EXPECT_EQ(list.pacing->GetLastDisplayIndex(), -1);
    EXPECT_EQ(RevealFrames(1, 200), std::vector<int>{4});
}

TEST_F(LoopViewTest, GridViewRevealsByItemIndex) {
    PacedView<LoopGridView> grid{3};
    grid.view->FixedRowOrColumnCount = 3;
    grid.pacing->enableIntervalDisplay = true;
    grid.pacing->displayCurve = Engine::AnimationCurve::Constant(0.0f, 2.0f, 0.05f);
    std::vector<int> asked;
    grid.view->InitGridView(9, [&asked](LoopGridView* v, int index, int, int) {
        asked.push_back(index);
        return v->NewListViewItem("Item");
    });
    for (int f = 0; f < 4 * 5; ++f) runtime.Step(kFrame);  // five gaps of 0.05 s
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(grid.view->GetShownItemByItemIndex(i) != nullptr, i < 5) << i;
}

TEST_F(LoopViewTest, SelfSizingTakesThePaddingAndTheChildSizes) {
    Engine::RectTransform* rect = list.view->sceneObject()->rectTransform();
    list.pacing->padding = Engine::Rect(10, 20, 30, 40);  // xMin 10, xMax 40, yMin 20, yMax 60
    list.pacing->childSize = Vector2(100, 50);
    const Vector2 before = rect->sizeDelta();
    list.pacing->CalculateSize(3);  // ControlSelfSize off: nothing
    EXPECT_EQ(rect->sizeDelta(), before);

    list.pacing->ControlSelfSize = true;
    list.pacing->CalculateSize(0);
    EXPECT_EQ(rect->sizeDelta(), Vector2(50, 80));
    InitList(2);
    list.view->SetListItemCount(4);  // a new count sizes the view
    EXPECT_EQ(rect->sizeDelta(), Vector2(50 + 400, 80 + 200));
}

}  // namespace
