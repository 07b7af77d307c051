#pragma once
// The items of the recycling list and grid views: a component on each item object,
// made from a prefab of the view and reused after it scrolls out or the view refreshes.
// The User* fields are free for the item provider (a recycled item keeps them).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {

class LoopViewBase;
class LoopListView2;
class LoopGridView;
class RectTransform;

class LoopViewItemBase : public Behaviour {
public:
    int ItemIndex = -1;
    /// Unique per item object within its view (0, 1, 2, ... in creation order).
    int ItemId = -1;
    std::string ItemPrefabName;
    int UserIntData1 = 0;
    int UserIntData2 = 0;
    std::string UserStringData1;
    std::string UserStringData2;
    /// For the provider: set it once the item's one-time set-up has run.
    bool IsInitHandlerCalled = false;

    RectTransform* CachedRectTransform() const;

protected:
    LoopViewItemBase() = default;
};

class LoopListViewItem2 final : public LoopViewItemBase {
public:
    LoopListViewItem2() = default;
    /// Extra space after this item along the list (from its prefab's mPadding).
    float Padding = 0.0f;
    LoopListView2* ParentListView() const noexcept { return parent_.Get(); }

private:
    friend class LoopListView2;
    Ref<LoopListView2> parent_;
};

class LoopGridViewItem final : public LoopViewItemBase {
public:
    LoopGridViewItem() = default;
    int Row = -1;
    int Column = -1;
    LoopGridView* ParentGridView() const noexcept { return parent_.Get(); }

private:
    friend class LoopGridView;
    Ref<LoopGridView> parent_;
};

}  // namespace Engine
