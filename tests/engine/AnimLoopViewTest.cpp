// The recycling list and grid views: the provider calls they make, item reuse, layout
// along the content, and the reveal hooks a paced reveal plugs into.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/anim/LoopGridView.h"
#include "engine/anim/LoopListView2.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/templates/Instantiate.h"

namespace EngineTest {
namespace {

using Engine::LoopGridView;
using Engine::LoopGridViewItem;
using Engine::LoopListView2;
using Engine::LoopListViewItem2;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Vector2;

constexpr auto kRect = SceneObject::TransformKind::Rect;

/// Reveals one more item per frame, as a paced reveal does.
class OneByOnePacer : public Engine::Behaviour, public Engine::LoopViewPacing {
public:
    // Highest item index that may show. At -1 nothing may, and the first update raises it to 0,
    // which lets item 0 through.
    int allowed = -1;
    int inits = 0;
    std::vector<int> counts;
    // Going back to -1 here is what makes a second init of the view start the reveal from nothing.
    void OnViewInit() override {
        allowed = -1;
        ++inits;
    }
    void OnViewUpdate() override { ++allowed; }
    bool CanShowItem(int itemIndex) override { return itemIndex <= allowed; }
    void OnItemCountChanged(int itemCount) override { counts.push_back(itemCount); }
};

/// A view object of `size` with a content child and one item prefab of `itemSize` in it.
template <class View>
struct ViewFixture {
    // The prefab is a child of the content, so it counts among the content's children and Made()
    // has to subtract it. Its object name "ItemPrefab" is the name providers pass to
    // NewListViewItem. The last two config values are the padding and the number of items to
    // create at init; both are zero, so Made() counts just the items a test caused to be created.
    ViewFixture(Vector2 size, Vector2 itemSize) {
        SceneObject* object = SceneObject::Create("View", kRect);
        object->rectTransform()->SetSizeDelta(size);
        SceneObject* contentObject = SceneObject::Create("Content", object->transform(), kRect);
        prefab = SceneObject::Create("ItemPrefab", contentObject->transform(), kRect);
        prefab->rectTransform()->SetSizeDelta(itemSize);
        view = object->AddComponent<View>();
        view->content = contentObject->rectTransform();
        view->ItemPrefabDataList = {Engine::ItemPrefabConfData{prefab, 0.0f, 0}};
        content = contentObject->rectTransform();
    }
    /// Item objects made so far (the prefab aside), shown or pooled.
    int Made() const { return content->childCount() - 1; }

    View* view = nullptr;
    SceneObject* prefab = nullptr;
    RectTransform* content = nullptr;
};

struct AnimLoopListTest : RuntimeTest {
    // The index is recorded before the refusal is checked, so a refused request shows up in asked
    // as well.
    LoopListView2::ItemProvider Provider() {
        return [this](LoopListView2* v, int index) -> LoopListViewItem2* {
            asked.push_back(index);
            if (index == refuse) return nullptr;
            return v->NewListViewItem("ItemPrefab");
        };
    }
    // Probes the indices 0 to 99 one by one, so an item with a higher index would go unnoticed.
    // The tests here use at most 20 items.
    std::set<int> ShownIndices() const {
        std::set<int> out;
        for (int i = 0; i < 100; ++i)
            if (list.view->GetShownItemByItemIndex(i) != nullptr) out.insert(i);
        return out;
    }

    // The window is 300 high and the items 100, so three items fill it when the scroll position is
    // at an item's edge. The base class is constructed before this member, so the runtime exists
    // by the time the scene objects are created.
    ViewFixture<LoopListView2> list{Vector2(100, 300), Vector2(100, 100)};
    std::vector<int> asked;
    // No item has index -1, so by default nothing is refused.
    int refuse = -1;
};

TEST_F(AnimLoopListTest, ShowsTheItemsOfItsWindowLaidOutAlongTheContent) {
    // The window is filled inside this call, before any frame is stepped. Items 0 to 2 are
    // requested at once, and the prefab is switched off so that only its copies are visible.
    list.view->InitListView(10, Provider());
    EXPECT_FALSE(list.prefab->activeSelf());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.view->ShownItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        LoopListViewItem2* item = list.view->GetShownItemByItemIndex(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ItemIndex, i);
        EXPECT_EQ(item->ItemPrefabName, "ItemPrefab");
        EXPECT_EQ(item->ParentListView(), list.view);
        EXPECT_TRUE(item->sceneObject()->activeSelf());
        EXPECT_EQ(item->transform()->parent(), list.content);
        EXPECT_FLOAT_EQ(item->CachedRectTransform()->anchoredPosition().y, -100.0f * static_cast<float>(i));
    }
    // The content is sized for all 10 items, 10 * 100, and not just for the three that exist as
    // objects.
    EXPECT_FLOAT_EQ(list.content->sizeDelta().y, 1000.0f);
    runtime.StepFrames(3, 0.02f);  // nothing missing: nothing asked
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(AnimLoopListTest, RefreshAsksAgainAndReusesTheSameItems) {
    list.view->InitListView(10, Provider());
    // The ids are kept as a set because a refresh may hand the same objects to different indices.
    // Only the reuse of the three objects is checked, not which of them serves which item.
    std::set<int> ids;
    for (int i = 0; i < 3; ++i) ids.insert(list.view->GetShownItemByItemIndex(i)->ItemId);
    asked.clear();
    list.view->RefreshAllShownItem();
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    std::set<int> after;
    for (int i = 0; i < 3; ++i) after.insert(list.view->GetShownItemByItemIndex(i)->ItemId);
    EXPECT_EQ(after, ids);
    EXPECT_EQ(list.Made(), 3);
    asked.clear();
    list.view->RefreshItemByItemIndex(1);
    EXPECT_EQ(asked, (std::vector<int>{1}));
}

TEST_F(AnimLoopListTest, ItemCountAndScrollingRecycleItems) {
    list.view->InitListView(10, Provider());
    asked.clear();
    // Item 2 falls out of range and leaves the view, while items 0 and 1 stay without a new
    // request. When the count grows again below, only the gap at index 2 is asked for.
    list.view->SetListItemCount(2);
    EXPECT_EQ(ShownIndices(), (std::set<int>{0, 1}));
    EXPECT_TRUE(asked.empty());  // the items still in range stay
    EXPECT_FLOAT_EQ(list.content->sizeDelta().y, 200.0f);
    list.view->SetListItemCount(20, false);
    EXPECT_EQ(asked, (std::vector<int>{2}));
    asked.clear();
    // Item 2 spans 200 to 300 and item 5 spans 500 to 600, so both are partly inside the window
    // and count as shown. Item 2 was already there, so only 3, 4 and 5 are requested; two of them
    // reuse the objects of items 0 and 1 and one new object is made.
    list.view->SetScrollPosition(250.0f);  // window 250..550: items 2 to 5
    EXPECT_EQ(ShownIndices(), (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(asked, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(list.Made(), 4);  // 0 and 1 went back to the pool and came out again
    // Back at the top only three items are needed, so the four existing objects are enough and one
    // of them stays spare.
    list.view->MovePanelToItemIndex(0);
    EXPECT_EQ(ShownIndices(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(list.Made(), 4);
}

TEST_F(AnimLoopListTest, ANullItemIsAskedForAgainNextFrame) {
    refuse = 1;
    list.view->InitListView(10, Provider());
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));  // stops at the first missing item
    EXPECT_EQ(ShownIndices(), (std::set<int>{0}));
    // Once the provider stops refusing, one frame is enough: the view resumes at the missing index
    // 1 and carries on to 2. Item 0 is not asked for again.
    refuse = -1;
    runtime.Step(0.02f);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(ShownIndices(), (std::set<int>{0, 1, 2}));
}

TEST_F(AnimLoopListTest, RevealHooksPaceTheItemsOneByOne) {
    // The pacer has to be on the view's object before InitListView, or its OnViewInit would miss
    // that call and the items would not be held back.
    auto* pacer = list.view->sceneObject()->AddComponent<OneByOnePacer>();
    list.view->InitListView(5, Provider());
    EXPECT_EQ(pacer->inits, 1);
    EXPECT_EQ(list.view->ShownItemCount(), 0);
    EXPECT_TRUE(asked.empty());  // not asked while it may not show
    for (int frame = 1; frame <= 4; ++frame) {
        runtime.Step(0.02f);
        // Each frame raises the allowed index by one, giving 1, 2 and 3 items. In frame 4 index 3
        // is allowed too, but the window has room for only three, hence the cap.
        EXPECT_EQ(list.view->ShownItemCount(), std::min(frame, 3)) << "frame " << frame;
    }
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    // Setting the count it already has does not reach the hook, and neither did the init with 5
    // items, so the only recorded change is the one to 8.
    list.view->SetListItemCount(5);
    list.view->SetListItemCount(8);
    EXPECT_EQ(pacer->counts, (std::vector<int>{8}));
    list.view->InitListView(5, Provider());  // starts the reveal over
    EXPECT_EQ(pacer->inits, 2);
    EXPECT_EQ(list.view->ShownItemCount(), 0);
}

TEST_F(AnimLoopListTest, AProviderThatChangesTheViewIsServedAfterItsCall) {
    bool shrunk = false;
    list.view->InitListView(10, [&](LoopListView2* v, int index) {
        asked.push_back(index);
        // Only the first call changes the view. Without this flag each provider call would request
        // another refresh, whose own calls would request yet another.
        if (!shrunk) {
            shrunk = true;
            v->SetListItemCount(2, false);  // runs after this pass
            v->RefreshAllShownItem();
        }
        return v->NewListViewItem("ItemPrefab");
    });
    EXPECT_EQ(ShownIndices(), (std::set<int>{0, 1}));
    // Indices 0 and 1 are requested once for the first fill and once more for the refresh. Index 2
    // is never requested although the window has room for it, because the count has dropped to 2
    // by then.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(list.Made(), 2);
}

TEST_F(AnimLoopListTest, AnUnknownPrefabNameLogsAndGivesNoItem) {
    Engine::ScopedLogCapture cap;
    list.view->InitListView(3, [](LoopListView2* v, int) { return v->NewListViewItem("Missing"); });
    EXPECT_EQ(list.view->ShownItemCount(), 0);
    // The window has room for three items, yet there is one error: the fill stops at the first
    // item it does not get.
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "no item prefab named 'Missing'"), 1u);
}

TEST_F(AnimLoopListTest, ViewsAndTheirPrefabsComeFromTemplates) {
    // The refs are paths below the template's root, so "Content/Row" is the prefab inside the
    // content. Unlike the prefab of ViewFixture, this one carries its LoopListViewItem2 component
    // itself.
    auto doc = Engine::TemplateDocument::Parse(R"({"name": "Rank", "rect": true, "components": [
        {"type": "RectTransform", "sizeDelta": [200, 100]},
        {"type": "LoopListView2", "arrangeType": "LeftToRight", "content": {"ref": "Content"},
         "ItemPrefabDataList": [{"mItemPrefab": {"ref": "Content/Row"}, "mPadding": 10, "mInitCreateCount": 2}]}],
        "children": [{"name": "Content", "rect": true, "children": [
            {"name": "Row", "rect": true, "components": [{"type": "RectTransform", "sizeDelta": [40, 100]},
                                                         {"type": "LoopListViewItem2"}]}]}]})",
                                               "ui/rank");
    SceneObject* root = Engine::Instantiate(*doc);
    auto* view = root->GetComponent<LoopListView2>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ItemPrefabDataList.size(), 1u);
    EXPECT_EQ(view->arrangeType, Engine::ListItemArrangeType::LeftToRight);
    view->InitListView(10, [this](LoopListView2* v, int index) {
        asked.push_back(index);
        return v->NewListViewItem("Row");
    });
    // 200 wide, 50 per item (40 + padding 10): four items.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    RectTransform* content = view->content.Get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->childCount(), 1 + 4);  // the prefab, two pooled at init and reused, two more
    ASSERT_NE(view->GetShownItemByItemIndex(3), nullptr);
    // Items run to the right in steps of 50, padding included, so item 3 sits at 3 * 50 = 150, and
    // ten items make the content 500 wide.
    EXPECT_FLOAT_EQ(view->GetShownItemByItemIndex(3)->CachedRectTransform()->anchoredPosition().x, 150.0f);
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 500.0f);
}

TEST(AnimLoopGridTest, GridAsksByRowAndColumnAndPacesByItemIndex) {
    // This test has no fixture, so the runtime is created here, and before the grid, whose
    // constructor creates scene objects.
    Engine::Runtime runtime;
    ViewFixture<LoopGridView> grid{Vector2(150, 100), Vector2(50, 50)};
    grid.view->FixedRowOrColumnCount = 3;
    struct Ask {
        int index, row, column;
        // EXPECT_EQ needs this comparison, both for a single Ask and for whole vectors of them.
        bool operator==(const Ask&) const = default;
    };
    std::vector<Ask> asked;
    auto provider = [&](LoopGridView* v, int index, int row, int column) -> LoopGridViewItem* {
        asked.push_back({index, row, column});
        return v->NewListViewItem("ItemPrefab");
    };
    grid.view->InitGridView(8, provider);
    // Two rows of three fit the window.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[4], (Ask{4, 1, 1}));
    LoopGridViewItem* item = grid.view->GetShownItemByItemIndex(5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Row, 1);
    EXPECT_EQ(item->Column, 2);
    // Index 5 with three columns is row 5 / 3 = 1 and column 5 % 3 = 2, which puts it at x = 2 *
    // 50 and y = -1 * 50. Eight items need three rows, so the content is 150 high while the window
    // shows 100 of it.
    EXPECT_EQ(item->CachedRectTransform()->anchoredPosition(), Vector2(100, -50));
    EXPECT_EQ(grid.content->sizeDelta(), Vector2(150, 150));
    asked.clear();
    grid.view->RefreshAllShownItem();
    EXPECT_EQ(asked.size(), 6u);
    EXPECT_EQ(grid.Made(), 6);
    asked.clear();
    // Row 1 stays in the window and is not asked for again. Row 2 is only partly filled, with
    // items 6 and 7, so five items are shown and one of the six objects is left over.
    grid.view->SetScrollPosition(50.0f);  // rows 1 and 2: items 3 to 7
    EXPECT_EQ(asked, (std::vector<Ask>{{6, 2, 0}, {7, 2, 1}}));
    EXPECT_EQ(grid.view->GetShownItemByItemIndex(0), nullptr);
    EXPECT_EQ(grid.view->ShownItemCount(), 5);
    EXPECT_EQ(grid.Made(), 6);  // row 0's items came back as row 2's

    auto* pacer = grid.view->sceneObject()->AddComponent<OneByOnePacer>();
    // The pacer joins a grid that is already in use, and the new init is what hands it control,
    // clearing the view until frames are stepped.
    grid.view->InitGridView(8, provider);
    EXPECT_EQ(grid.view->ShownItemCount(), 0);
    runtime.StepFrames(2, 0.02f);
    // Two frames raise the allowed index from -1 to 1, so the two shown items are 0 and 1. That
    // also means the new init went back to the top, since at scroll position 50 row 0 would be out
    // of the window.
    EXPECT_EQ(grid.view->ShownItemCount(), 2);
    EXPECT_EQ(pacer->allowed, 1);
}

}  // namespace
}  // namespace EngineTest
