/*
 * Holds what the recycling views share: item pools keyed by prefab name, the scroll position and
 * the guard around window filling. RefreshWindow runs the derived class's FillWindow and repeats
 * it when a refresh was requested during the pass. Objects come out of the pools through TakeItem,
 * which clones the prefab when a pool is empty, and return through RecycleItem. The reveal hooks
 * forward to a LoopViewPacing component on the same scene object and do nothing without one.
 */
#include "engine/anim/LoopViewBase.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"

namespace Engine {

// Searched again on each call, so a pacing component added or removed later counts from the next
// hook on. The first one found wins.
LoopViewPacing* LoopViewBase::Pacing() const {
    for (Component* c : sceneObject()->GetComponents<Component>())
        if (auto* pacing = dynamic_cast<LoopViewPacing*>(c)) return pacing;
    return nullptr;
}

void LoopViewBase::LogProviderError(const std::exception& e) const {
    Log::Error("Loop view '" + name() + "': the item provider failed: " + e.what());
}

void LoopViewBase::OnViewInit() {
    if (LoopViewPacing* p = Pacing()) p->OnViewInit();
}
void LoopViewBase::OnViewUpdate() {
    if (LoopViewPacing* p = Pacing()) p->OnViewUpdate();
}
bool LoopViewBase::CanShowItem(int itemIndex) {
    LoopViewPacing* p = Pacing();
    // Without a pacing component every index may show.
    return p == nullptr || p->CanShowItem(itemIndex);
}
void LoopViewBase::OnItemCountChanged(int itemCount) {
    if (LoopViewPacing* p = Pacing()) p->OnItemCountChanged(itemCount);
}

void LoopViewBase::SetScrollPosition(float position) {
    // The comparison also turns NaN into 0. There is no upper limit here, so a position past the
    // content leaves an empty window.
    scrollPosition_ = position > 0.0f ? position : 0.0f;
    if (inited_) RefreshWindow(false);
}

void LoopViewBase::Update() {
    if (!inited_) return;
    OnViewUpdate();
    // Runs every frame, which is how refused or failed indices get asked for again and changed
    // rectangle sizes are noticed.
    RefreshWindow(false);
}

void LoopViewBase::RefreshWindow(bool askAgain) {
    if (filling_) {  // from inside the provider: after the current pass
        fillAgain_ = true;
        // Combined with "or", so a plain request cannot cancel an earlier one to ask for every
        // item again.
        askAgainPending_ = askAgainPending_ || askAgain;
        return;
    }
    filling_ = true;
    // Clears the flag on each way out, exceptions included; if it stayed set, later refreshes
    // would only be noted and never run.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{filling_};
    constexpr int kMaxPasses = 4;  // a provider that refreshes on every call cannot loop forever
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Cleared before the pass, so that only requests made during it cause another one.
        fillAgain_ = false;
        askAgainPending_ = false;
        FillWindow(askAgain);
        if (!fillAgain_) return;
        askAgain = askAgainPending_;
    }
}

RectTransform* LoopViewBase::ContentTransform() const {
    if (RectTransform* c = content.Get()) return c;
    return sceneObject()->rectTransform();
}

void LoopViewBase::PreparePrefabs() {
    for (const ItemPrefabConfData& conf : ItemPrefabDataList) {
        SceneObject* prefab = conf.mItemPrefab.Get();
        if (prefab == nullptr) continue;
        prefab->SetActive(false);
        // A repeated init only tops up: with 3 items pooled and mInitCreateCount 5, two more are
        // cloned. The size is taken before the loop because RecycleItem makes the pool grow.
        const int pooled = static_cast<int>(pools_[prefab->name()].size());
        for (int i = pooled; i < conf.mInitCreateCount; ++i) RecycleItem(MakeNewItem(conf));
    }
}

const ItemPrefabConfData* LoopViewBase::FindPrefab(const std::string& prefabName) const {
    for (const ItemPrefabConfData& conf : ItemPrefabDataList)
        if (conf.mItemPrefab && conf.mItemPrefab->name() == prefabName) return &conf;
    return nullptr;
}

LoopViewItemBase* LoopViewBase::TakeItem(const std::string& prefabName) {
    // Items are taken from the back, so one just recycled is the first to be reused.
    auto& pool = pools_[prefabName];
    while (!pool.empty()) {
        LoopViewItemBase* item = pool.back().Get();
        pool.pop_back();
        if (item == nullptr || item->IsDestroyRequested()) continue;  // destroyed while pooled
        item->sceneObject()->SetActive(true);
        return item;
    }
    const ItemPrefabConfData* conf = FindPrefab(prefabName);
    if (conf == nullptr) {
        Log::Error("Loop view '" + name() + "': no item prefab named '" + prefabName + "'");
        return nullptr;
    }
    return MakeNewItem(*conf);
}

// The prefab must not be null; PreparePrefabs and FindPrefab both check this before a conf gets
// here.
LoopViewItemBase* LoopViewBase::MakeNewItem(const ItemPrefabConfData& conf) {
    RectTransform* parent = ContentTransform();
    SceneObject* clone = Instantiate(*conf.mItemPrefab.Get(), parent != nullptr ? parent : transform(), false);
    LoopViewItemBase* item = MakeItemComponent(*clone);
    // This name is the pool key that RecycleItem uses, so it has to equal the name the provider
    // passes to TakeItem.
    item->ItemPrefabName = conf.mItemPrefab->name();
    item->ItemId = nextItemId_++;
    clone->SetActive(true);
    return item;
}

// Accepts null because callers pass references whose object may be gone. The caller must also drop
// the item from its shown map: an item pooled twice would be handed out for two indices.
void LoopViewBase::RecycleItem(LoopViewItemBase* item) {
    if (item == nullptr || item->IsDestroyRequested()) return;
    item->sceneObject()->SetActive(false);
    item->ItemIndex = -1;
    pools_[item->ItemPrefabName].push_back(Ref<LoopViewItemBase>(item));
}

float LoopViewBase::DefaultItemLength(bool vertical) const {
    for (const ItemPrefabConfData& conf : ItemPrefabDataList) {
        if (!conf.mItemPrefab) continue;
        if (RectTransform* rt = conf.mItemPrefab->rectTransform()) {
            const Rect r = rt->rect();
            return (vertical ? r.height : r.width) + conf.mPadding;
        }
    }
    // Zero means that no length is known; the list's FillWindow then skips nothing before the
    // window.
    return 0.0f;
}

float LoopViewBase::ViewportLength(bool vertical) const {
    RectTransform* rt = sceneObject()->rectTransform();
    // Without a rectangle the window has no end, so no item lies beyond it.
    if (rt == nullptr) return std::numeric_limits<float>::infinity();
    const Rect r = rt->rect();
    return vertical ? r.height : r.width;
}

}  // namespace Engine
