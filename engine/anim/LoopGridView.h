#pragma once
// The recycling grid view: items in rows and columns, a fixed number of columns
// (ColumnCountFixed, rows scroll vertically) or of rows (RowCountFixed, columns scroll
// horizontally), each cell ItemSize plus ItemPadding. Item i sits at row i / n, column
// i % n (ColumnCountFixed; the other way round for RowCountFixed). The provider is asked
// for (view, itemIndex, row, column) as the list view's provider is asked for an index
// (see LoopListView2.h), and the reveal hooks of LoopViewBase see the item index.
#include <functional>
#include <map>

#include "engine/anim/LoopViewBase.h"
#include "engine/math/Vector2.h"

namespace Engine {

enum class GridFixedType { ColumnCountFixed, RowCountFixed };

class LoopGridView : public LoopViewBase {
public:
    using ItemProvider = std::function<LoopGridViewItem*(LoopGridView* view, int itemIndex, int row, int column)>;

    LoopGridView() = default;

    GridFixedType gridFixedType = GridFixedType::ColumnCountFixed;  // scripts: GridFixedType
    int FixedRowOrColumnCount = 1;
    /// Cell size; zero: the first prefab's rectangle size.
    Vector2 ItemSize;
    /// Space between neighbouring cells (x between columns, y between rows).
    Vector2 ItemPadding;

    void InitGridView(int itemTotalCount, ItemProvider onGetItemByRowColumn);
    void SetListItemCount(int itemCount, bool resetPos = true);
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int itemIndex);

    LoopGridViewItem* NewListViewItem(const std::string& prefabName);
    LoopGridViewItem* GetShownItemByItemIndex(int itemIndex) const;
    int ShownItemCount() const noexcept { return static_cast<int>(shown_.size()); }

protected:
    void FillWindow(bool askAgain) override;

private:
    LoopViewItemBase* MakeItemComponent(SceneObject& object) override;
    Vector2 CellSize() const;
    int Lines() const;  // fixed count, at least 1

    ItemProvider provider_;
    std::map<int, Ref<LoopGridViewItem>> shown_;  // by item index
};

}  // namespace Engine
