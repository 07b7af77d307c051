#pragma once
// The recycling list view: shows the items of a long list that fall in its visible
// window, asking the item provider for each index it shows and reusing item objects.
//
//     list->InitListView(50, [](LoopListView2* view, int index) -> LoopListViewItem2* {
//         LoopListViewItem2* item = view->NewListViewItem("ItemPrefab");
//         ... fill the item for `index` ...
//         return item;
//     });
//
// Items are placed one after the other along `arrangeType` on the content rectangle,
// each taking its own rectangle's length plus its prefab's mPadding (items not made yet
// count as long as the first prefab); the window is the view's own rectangle length from
// scrollPosition (no rectangle: every item shows). The provider is asked only for indices
// without a shown item: at init, when the window or count changes, each frame for the
// ones still missing, and for every shown index on RefreshAllShownItem (the shown items
// are recycled first, so NewListViewItem hands the same objects out again). A null item
// leaves the index, and those after it, to be asked for again. See LoopViewBase for the
// reveal hooks.
#include <functional>
#include <map>

#include "engine/anim/LoopViewBase.h"

namespace Engine {

enum class ListItemArrangeType { TopToBottom, BottomToTop, LeftToRight, RightToLeft };

class LoopListView2 : public LoopViewBase {
public:
    using ItemProvider = std::function<LoopListViewItem2*(LoopListView2* view, int itemIndex)>;

    LoopListView2() = default;

    ListItemArrangeType arrangeType = ListItemArrangeType::TopToBottom;

    /// Sets the count and provider, resets the scroll position and the reveal, and shows
    /// the first window. Calling it again starts over (every shown item is recycled).
    void InitListView(int itemTotalCount, ItemProvider onGetItemByIndex);
    /// Changes the count (negative counts as 0): items past the end are recycled, and
    /// with resetPos the window goes back to the start.
    void SetListItemCount(int itemCount, bool resetPos = true);
    /// Asks the provider again for every shown index.
    void RefreshAllShownItem();
    /// Asks the provider again for `itemIndex` when it is shown.
    void RefreshItemByItemIndex(int itemIndex);
    /// Scrolls so that `itemIndex` starts `offset` into the window.
    void MovePanelToItemIndex(int itemIndex, float offset = 0.0f);

    /// An item of the prefab named `prefabName` (pooled or new), for the provider.
    LoopListViewItem2* NewListViewItem(const std::string& prefabName);
    /// The shown item of `itemIndex`, or null.
    LoopListViewItem2* GetShownItemByItemIndex(int itemIndex) const;
    int ShownItemCount() const noexcept { return static_cast<int>(shown_.size()); }

protected:
    void FillWindow(bool askAgain) override;

private:
    LoopViewItemBase* MakeItemComponent(SceneObject& object) override;
    bool vertical() const noexcept {
        return arrangeType == ListItemArrangeType::TopToBottom || arrangeType == ListItemArrangeType::BottomToTop;
    }
    float ItemLength(int itemIndex, float fallback) const;
    void Place(LoopListViewItem2& item, float position);
    void RecycleAll();

    ItemProvider provider_;
    std::map<int, Ref<LoopListViewItem2>> shown_;  // by item index
};

}  // namespace Engine
