/*
 * Shows the grid cells that overlap the viewport and recycles the others through the pools of the
 * base class. Public calls change the count, the provider or the shown map, then go through
 * RefreshWindow, which runs FillWindow once the view has been initialized. FillWindow works in
 * lines across the scrolling axis, so one loop serves both fixed types and only sizes and the row
 * and column mapping differ. The provider runs inside that pass and can get its objects from
 * NewListViewItem.
 */
#include "engine/anim/LoopGridView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace Engine {

// Called for each new clone. A component that came with the prefab is used as it is, so values
// authored on it are kept.
LoopViewItemBase* LoopGridView::MakeItemComponent(SceneObject& object) {
    auto* item = object.GetComponent<LoopGridViewItem>();
    if (item == nullptr) item = object.AddComponent<LoopGridViewItem>();
    item->parent_ = Ref<LoopGridView>(this);
    return item;
}

LoopGridViewItem* LoopGridView::NewListViewItem(const std::string& prefabName) {
    // The cast holds because the pools belong to this view and are filled only with items that
    // MakeItemComponent made.
    return static_cast<LoopGridViewItem*>(TakeItem(prefabName));
}

// FillWindow divides by this, so zero and negative counts become 1.
int LoopGridView::Lines() const { return FixedRowOrColumnCount > 0 ? FixedRowOrColumnCount : 1; }

Vector2 LoopGridView::CellSize() const {
    Vector2 size = ItemSize;
    // One missing dimension replaces both: an ItemSize of (100, 0) takes width and height from the
    // prefab.
    if (size.x <= 0.0f || size.y <= 0.0f) {
        for (const ItemPrefabConfData& conf : ItemPrefabDataList) {
            if (!conf.mItemPrefab) continue;
            if (RectTransform* rt = conf.mItemPrefab->rectTransform()) {
                const Rect r = rt->rect();
                size = Vector2(r.width, r.height);
                break;
            }
        }
    }
    return Vector2(size.x + ItemPadding.x, size.y + ItemPadding.y);
}

void LoopGridView::InitGridView(int itemTotalCount, ItemProvider onGetItemByRowColumn) {
    // Recycled before PreparePrefabs, which counts pooled items and then clones only what is still
    // lacking.
    for (auto& [index, item] : shown_) RecycleItem(item.Get());
    shown_.clear();
    provider_ = std::move(onGetItemByRowColumn);
    itemCount_ = itemTotalCount > 0 ? itemTotalCount : 0;
    scrollPosition_ = 0.0f;
    inited_ = true;
    PreparePrefabs();
    // The pacing hook is reset before the first fill, since FillWindow asks CanShowItem for each
    // missing index.
    OnViewInit();
    RefreshWindow(false);
}

void LoopGridView::SetListItemCount(int itemCount, bool resetPos) {
    itemCount_ = itemCount > 0 ? itemCount : 0;
    // The map is ordered by index, so with a new count of 10 this starts at the first shown index
    // of 10 or more.
    for (auto it = shown_.lower_bound(itemCount_); it != shown_.end();) {
        RecycleItem(it->second.Get());
        it = shown_.erase(it);
    }
    if (resetPos) scrollPosition_ = 0.0f;
    if (inited_) RefreshWindow(false);
}

void LoopGridView::RefreshAllShownItem() {
    if (inited_) RefreshWindow(true);
}

void LoopGridView::RefreshItemByItemIndex(int itemIndex) {
    const auto it = shown_.find(itemIndex);
    if (it == shown_.end()) return;
    RecycleItem(it->second.Get());
    // The gap makes FillWindow ask for this index again. The pool hands out the latest recycled
    // object first, so the provider usually gets the same one back.
    shown_.erase(it);
    RefreshWindow(false);
}

LoopGridViewItem* LoopGridView::GetShownItemByItemIndex(int itemIndex) const {
    const auto it = shown_.find(itemIndex);
    return it != shown_.end() ? it->second.Get() : nullptr;
}

void LoopGridView::FillWindow(bool askAgain) {
    // Entries whose item was destroyed elsewhere are dropped, so their indices count as missing
    // and are asked for again.
    for (auto it = shown_.begin(); it != shown_.end();) it = it->second ? std::next(it) : shown_.erase(it);
    if (askAgain) {
        for (auto& [index, item] : shown_) RecycleItem(item.Get());
        shown_.clear();
    }
    const bool columnsFixed = gridFixedType == GridFixedType::ColumnCountFixed;
    const int lines = Lines();
    const Vector2 cell = CellSize();
    const float pitch = columnsFixed ? cell.y : cell.x;  // along the scrolling axis
    const float window = ViewportLength(columnsFixed);
    // The scrolling lines (rows or columns) that overlap the window.
    int firstLine = 0;
    // Rounds up so that a partly filled last line counts: 10 items in lines of 3 give 4.
    int endLine = (itemCount_ + lines - 1) / lines;
    // With pitch 50, scroll position 120 and a window of 200, the lines run from floor(2.4) = 2 up
    // to, but not including, ceil(6.4) = 7. Without a pitch every line counts as visible, and an
    // infinite window sets no limit, as infinity cannot be converted to int.
    if (pitch > 0.0f) {
        firstLine = static_cast<int>(std::floor(scrollPosition_ / pitch));
        if (std::isfinite(window)) endLine = std::min(endLine, static_cast<int>(std::ceil((scrollPosition_ + window) / pitch)));
    }

    // Items that left the window go back to the pools first, so that the provider gets them.
    const int firstIndex = firstLine * lines;
    // The last line may be partial, so the item count caps the range.
    const int endIndex = std::min(itemCount_, endLine * lines);
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->first >= firstIndex && it->first < endIndex) {
            ++it;
            continue;
        }
        RecycleItem(it->second.Get());
        it = shown_.erase(it);
    }

    std::map<int, Ref<LoopGridViewItem>> kept;
    // One refusal, failure or null item ends the asking for this pass, while later cells that are
    // already shown are still kept. Update tries again next frame.
    bool asking = true;
    for (int index = firstIndex; index < endIndex; ++index) {
        const int line = index / lines;
        const int across = index % lines;
        const int row = columnsFixed ? line : across;
        const int column = columnsFixed ? across : line;
        const auto found = shown_.find(index);
        LoopGridViewItem* item = found != shown_.end() ? found->second.Get() : nullptr;
        if (item == nullptr && asking) {
            if (CanShowItem(index)) {
                if (!CallProvider([&] { item = provider_ ? provider_(this, index, row, column) : nullptr; })) item = nullptr;
            }
            if (item == nullptr) asking = false;
        }
        if (item == nullptr) continue;
        shown_.erase(index);  // (the provider may have changed the map: no iterator kept across it)
        item->ItemIndex = index;
        item->Row = row;
        item->Column = column;
        item->parent_ = Ref<LoopGridView>(this);
        // Rows go down while y points up, hence the minus: a cell of 110 x 60 at row 2, column 1
        // sits at (110, -120).
        if (RectTransform* rt = item->CachedRectTransform())
            rt->SetAnchoredPosition(Vector2(static_cast<float>(column) * cell.x, -static_cast<float>(row) * cell.y));
        kept[index] = Ref<LoopGridViewItem>(item);
    }
    // Kept items were taken out of shown_ above, so whatever remains has no place in the new
    // window.
    for (auto& [index, item] : shown_) RecycleItem(item.Get());
    shown_.swap(kept);

    if (RectTransform* c = content.Get()) {
        // Sized from the item count, not from the shown cells, so the content keeps its size while
        // scrolling.
        const int totalLines = (itemCount_ + lines - 1) / lines;
        Vector2 size = c->sizeDelta();
        if (columnsFixed) size = Vector2(cell.x * static_cast<float>(lines), cell.y * static_cast<float>(totalLines));
        else size = Vector2(cell.x * static_cast<float>(totalLines), cell.y * static_cast<float>(lines));
        c->SetSizeDelta(size);
    }
}

}  // namespace Engine
