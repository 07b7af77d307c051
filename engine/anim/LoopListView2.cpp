/*
 * Lays out a list whose items may differ in length and keeps active objects only around the scroll
 * window. Public calls edit the count, the provider or the shown map and leave the rest to
 * RefreshWindow, which runs FillWindow. That pass adds up lengths from index 0, measured ones for
 * shown items and the first prefab's length for the others, so positions are estimates that shift
 * as items are made or recycled. Its cost therefore grows with the index the window has reached,
 * not just with the number of items in view.
 */
#include "engine/anim/LoopListView2.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace Engine {

LoopViewItemBase* LoopListView2::MakeItemComponent(SceneObject& object) {
    auto* item = object.GetComponent<LoopListViewItem2>();
    if (item == nullptr) item = object.AddComponent<LoopListViewItem2>();
    item->parent_ = Ref<LoopListView2>(this);
    return item;
}

LoopListViewItem2* LoopListView2::NewListViewItem(const std::string& prefabName) {
    auto* item = static_cast<LoopListViewItem2*>(TakeItem(prefabName));
    // Padding is set at each hand-out, also for pooled items, so a changed mPadding reaches reused
    // objects.
    if (item != nullptr)
        if (const ItemPrefabConfData* conf = FindPrefab(prefabName)) item->Padding = conf->mPadding;
    return item;
}

void LoopListView2::RecycleAll() {
    for (auto& [index, item] : shown_) RecycleItem(item.Get());
    shown_.clear();
}

void LoopListView2::InitListView(int itemTotalCount, ItemProvider onGetItemByIndex) {
    // Comes before PreparePrefabs, so that the returned items count towards the initial pool and
    // fewer are cloned.
    RecycleAll();
    provider_ = std::move(onGetItemByIndex);
    itemCount_ = itemTotalCount > 0 ? itemTotalCount : 0;
    scrollPosition_ = 0.0f;
    inited_ = true;
    PreparePrefabs();
    // Must precede the first fill, which already asks the pacing component whether each index may
    // show.
    OnViewInit();
    RefreshWindow(false);
}

void LoopListView2::SetListItemCount(int itemCount, bool resetPos) {
    if (itemCount < 0) itemCount = 0;
    // The hook runs only on a real change, and while itemCount_ still holds the old count.
    if (itemCount != itemCount_) OnItemCountChanged(itemCount);
    itemCount_ = itemCount;
    for (auto it = shown_.lower_bound(itemCount_); it != shown_.end();) {
        RecycleItem(it->second.Get());
        it = shown_.erase(it);
    }
    if (resetPos) scrollPosition_ = 0.0f;
    if (inited_) RefreshWindow(false);
}

void LoopListView2::RefreshAllShownItem() {
    if (inited_) RefreshWindow(true);
}

void LoopListView2::RefreshItemByItemIndex(int itemIndex) {
    const auto it = shown_.find(itemIndex);
    if (it == shown_.end()) return;
    RecycleItem(it->second.Get());
    shown_.erase(it);
    RefreshWindow(false);
}

// Sums the lengths of the items before the target. With nothing shown and a default of 100, index
// 5 and offset 20 scroll to 480. An index past the end stops at the total length, and a negative
// result is raised to 0 by SetScrollPosition.
void LoopListView2::MovePanelToItemIndex(int itemIndex, float offset) {
    const float fallback = DefaultItemLength(vertical());
    float position = 0.0f;
    for (int i = 0; i < itemIndex && i < itemCount_; ++i) position += ItemLength(i, fallback);
    SetScrollPosition(position - offset);
}

LoopListViewItem2* LoopListView2::GetShownItemByItemIndex(int itemIndex) const {
    const auto it = shown_.find(itemIndex);
    return it != shown_.end() ? it->second.Get() : nullptr;
}

// Both results include padding (DefaultItemLength adds the prefab's), so measured and estimated
// lengths can be summed together.
float LoopListView2::ItemLength(int itemIndex, float fallback) const {
    const auto it = shown_.find(itemIndex);
    LoopListViewItem2* item = it != shown_.end() ? it->second.Get() : nullptr;
    RectTransform* rt = item != nullptr ? item->CachedRectTransform() : nullptr;
    if (rt == nullptr) return fallback;
    const Rect r = rt->rect();
    return (vertical() ? r.height : r.width) + item->Padding;
}

void LoopListView2::Place(LoopListViewItem2& item, float position) {
    RectTransform* rt = item.CachedRectTransform();
    if (rt == nullptr) return;
    // `position` grows away from the list's start, and the sign turns it into the axis direction:
    // y points up, so top to bottom is negative. The other coordinate keeps its present value.
    switch (arrangeType) {
        case ListItemArrangeType::TopToBottom: rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, -position)); break;
        case ListItemArrangeType::BottomToTop: rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, position)); break;
        case ListItemArrangeType::LeftToRight: rt->SetAnchoredPosition(Vector2(position, rt->anchoredPosition().y)); break;
        case ListItemArrangeType::RightToLeft: rt->SetAnchoredPosition(Vector2(-position, rt->anchoredPosition().y)); break;
    }
}

void LoopListView2::FillWindow(bool askAgain) {
    // Forget items destroyed from outside.
    for (auto it = shown_.begin(); it != shown_.end();) it = it->second ? std::next(it) : shown_.erase(it);
    if (askAgain) {  // recycled first, so that the provider gets the same objects back
        for (auto& [index, item] : shown_) RecycleItem(item.Get());
        shown_.clear();
    }
    const bool vert = vertical();
    const float fallback = DefaultItemLength(vert);
    const float windowStart = scrollPosition_;
    const float windowEnd = windowStart + ViewportLength(vert);

    // Items that left the window go back to the pools first, so that the provider gets them.
    {
        float at = 0.0f;
        // Walks the positions as they stand before any new item is made, so that objects are free
        // by the time the provider asks for them.
        for (int i = 0; i < itemCount_; ++i) {
            const float start = at;
            at += ItemLength(i, fallback);
            const auto found = shown_.find(i);
            // For a window from 200 to 500, an item at 100 to 200 leaves, one at 450 to 550 stays
            // and one at 500 to 600 leaves. The last condition spares items of zero length, which
            // would otherwise leave whenever they sit at or before the window start.
            if (found != shown_.end() && (start >= windowEnd || (at <= windowStart && at > start))) {
                RecycleItem(found->second.Get());
                shown_.erase(found);
            }
            // Past the window and with no higher index shown, there is nothing left to recycle.
            if (start >= windowEnd && shown_.upper_bound(i) == shown_.end()) break;
        }
    }

    std::map<int, Ref<LoopListViewItem2>> kept;
    float position = 0.0f;
    bool asking = true;  // false after the first index that could not be shown
    int i = 0;
    for (; i < itemCount_ && position < windowEnd; ++i) {
        const float start = position;
        const auto found = shown_.find(i);
        LoopListViewItem2* item = found != shown_.end() ? found->second.Get() : nullptr;
        // The length must be positive here: with a default of 0, position would never advance over
        // missing items, and all of them would be skipped as lying before the window.
        if (item == nullptr && start + fallback <= windowStart && fallback > 0.0f) {
            position += fallback;  // wholly before the window: not made
            continue;
        }
        if (item == nullptr && asking) {
            if (CanShowItem(i)) {
                if (!CallProvider([&] { item = provider_ ? provider_(this, i) : nullptr; })) item = nullptr;
            }
            if (item == nullptr) asking = false;
        }
        // A refused index still takes up the default length, so shown items after it keep their
        // distance.
        if (item == nullptr) {
            position += fallback;
            continue;
        }
        shown_.erase(i);  // (the provider may have changed the map: no iterator kept across it)
        item->ItemIndex = i;
        item->parent_ = Ref<LoopListView2>(this);
        RectTransform* rt = item->CachedRectTransform();
        // From here the measured length replaces the estimate for all later positions.
        position += rt != nullptr ? (vert ? rt->rect().height : rt->rect().width) + item->Padding : fallback;
        // Example with a default of 100 and a window from 230: an item starting at 150 was
        // expected to reach 250 and so was made, but with a real length of 60 it ends at 210.
        if (position <= windowStart && position > start) {
            RecycleItem(item);  // turned out to end before the window
            continue;
        }
        kept[i] = Ref<LoopListViewItem2>(item);
        Place(*item, start);
    }
    // Whatever was shown and is no longer in the window goes back to the pools.
    for (auto& [index, item] : shown_) RecycleItem(item.Get());
    // `kept` becomes the shown map only now, so during the pass GetShownItemByItemIndex does not
    // find items already placed.
    shown_.swap(kept);

    // The content is as long as all items together.
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    // If the loop stopped at index 8 of 50 with position 830 and a default of 100, the content is
    // 830 + 42 x 100 = 5030 long. The estimate changes as items are measured.
    position += fallback * static_cast<float>(itemCount_ - i);  // the items after the window
    Vector2 size = c->sizeDelta();
    (vert ? size.y : size.x) = position;
    c->SetSizeDelta(size);
}

}  // namespace Engine
