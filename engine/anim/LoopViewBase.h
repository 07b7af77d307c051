#pragma once
// What the recycling list view (LoopListView2) and grid view (LoopGridView) share:
// item prefabs, a pool of items per prefab, the content rectangle the items are laid out
// in, a scroll position (set by code: there is no scrolling physics), and the hooks of a
// paced reveal.
//
// Items are made from the prefabs of ItemPrefabDataList (scene objects, usually children
// of the view, deactivated when the view is initialised), looked up by the prefab's
// object name in NewListViewItem. An item that leaves the view is deactivated and kept
// in its prefab's pool; NewListViewItem hands pooled items out again before cloning.
//
// Reveal hooks (called by both views; the defaults forward to a LoopViewPacing component
// on the same object, if there is one, and otherwise let everything show at once):
//   OnViewInit()             when the view is initialised (InitListView / InitGridView)
//   OnViewUpdate()           once per frame, before the view fills its missing items
//   CanShowItem(itemIndex)   before the item provider is asked for an item; false: the
//                            item is not made now and is asked for again next frame
//   OnItemCountChanged(n)    when SetListItemCount changes the count (list view)
// The view fills its window in index order and stops at the first index that may not
// show (or for which the provider returns no item), so a reveal proceeds one by one.
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/LoopViewItem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {

class RectTransform;
class SceneObject;

/// The reveal pacing that a view consults (implemented by a component beside the view).
class LoopViewPacing {
public:
    virtual ~LoopViewPacing() = default;
    virtual void OnViewInit() = 0;
    virtual void OnViewUpdate() = 0;
    virtual bool CanShowItem(int itemIndex) = 0;
    virtual void OnItemCountChanged(int itemCount) = 0;
};

/// One prefab of a view: `mItemPrefab` (its name is the prefab name), `mPadding` (space
/// after each of its items along a list), `mInitCreateCount` (items pooled at init).
struct ItemPrefabConfData {
    Ref<SceneObject> mItemPrefab;
    float mPadding = 0.0f;
    int mInitCreateCount = 0;
};

class LoopViewBase : public Behaviour {
public:
    std::vector<ItemPrefabConfData> ItemPrefabDataList;
    /// The rectangle the items are placed in (null: the view's own object).
    Ref<RectTransform> content;

    /// The visible length along the scrolling axis starts here (content units).
    float scrollPosition() const noexcept { return scrollPosition_; }
    void SetScrollPosition(float position);

    bool ListViewInited() const noexcept { return inited_; }
    int ItemTotalCount() const noexcept { return itemCount_; }

protected:
    LoopViewBase() = default;

    virtual void OnViewInit();
    virtual void OnViewUpdate();
    virtual bool CanShowItem(int itemIndex);
    virtual void OnItemCountChanged(int itemCount);

    /// Shows the window of the current scroll position (after a change); with askAgain
    /// the shown items are recycled and asked for again. A call made from inside the item
    /// provider is run once the current one has finished.
    void RefreshWindow(bool askAgain);
    /// The view's own filling of its window (RefreshWindow guards it against re-entry).
    virtual void FillWindow(bool askAgain) = 0;

    void Update() override;

    /// Deactivates prefabs and pre-fills the pools; the views call it when initialised.
    void PreparePrefabs();
    /// An item of the prefab named `prefabName`: pooled or cloned, active, under the
    /// content. Null (with an error logged) for an unknown prefab name.
    LoopViewItemBase* TakeItem(const std::string& prefabName);
    /// Deactivates `item` and puts it back into its prefab's pool.
    void RecycleItem(LoopViewItemBase* item);
    const ItemPrefabConfData* FindPrefab(const std::string& prefabName) const;
    /// The size of the first prefab's rectangle (the size assumed for items not made yet).
    float DefaultItemLength(bool vertical) const;
    /// The length visible along an axis: the view's own rectangle (no rectangle: unbounded).
    float ViewportLength(bool vertical) const;
    RectTransform* ContentTransform() const;

    /// Logs an exception from the item provider; true when the call succeeded.
    template <class F>
    bool CallProvider(F&& call);

    bool inited_ = false;
    int itemCount_ = 0;
    float scrollPosition_ = 0.0f;

private:
    LoopViewPacing* Pacing() const;
    /// A new clone of the prefab, active, under the content.
    LoopViewItemBase* MakeNewItem(const ItemPrefabConfData& conf);
    void LogProviderError(const std::exception& e) const;
    virtual LoopViewItemBase* MakeItemComponent(SceneObject& object) = 0;

    std::unordered_map<std::string, std::vector<Ref<LoopViewItemBase>>> pools_;
    bool filling_ = false;
    bool fillAgain_ = false;
    bool askAgainPending_ = false;
    int nextItemId_ = 0;
};

template <class F>
bool LoopViewBase::CallProvider(F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        LogProviderError(e);
        return false;
    }
}

}  // namespace Engine
