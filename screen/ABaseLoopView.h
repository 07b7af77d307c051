#pragma once
// The paced reveal and self-sizing that the recycling list and grid views share. It sits
// beside the view on the same object (LoopListView2 / LoopGridView consult it through
// Engine::LoopViewPacing); the views' script types forward ResetDisplayInterval,
// GetLastDisplayIndex and CalculateSize to it.
//
// Reveal: ResetDisplayInterval (when the view is initialised) starts over; each frame,
// with enableIntervalDisplay on, once `displayOnePerTime` seconds have passed since the
// last reveal, one more index may show and the next gap is displayCurve(seconds since the
// reset). A gap of 0 or less lets everything show. With enableIntervalDisplay off every
// index may show at once. The default curve eases from 0.05 s at 0 s to 0.01 s at 2 s
// (flat tangents: 0.05 - 0.04 (3s^2 - 2s^3), s = t / 2), so items appear one by one, ever
// faster.
//
// Self-sizing: with ControlSelfSize, CalculateSize(count) (the list view calls it when its
// count changes) sizes the view's rectangle to padding.xMin + padding.xMax +
// childSize.x * count by padding.yMin + padding.yMax + childSize.y * count.
#include "engine/anim/LoopViewBase.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/templates/AnimationCurve.h"

class ABaseLoopView : public Engine::Behaviour, public Engine::LoopViewPacing {
public:
    /// Everything may show (the gap of a curve at or below 0).
    static constexpr int kShowAll = 2147483647;

    static Engine::AnimationCurve DefaultDisplayCurve();

    bool enableIntervalDisplay = false;
    Engine::AnimationCurve displayCurve = DefaultDisplayCurve();
    float displayOnePerTime = 0.2f;
    float lastShowTime = 0.0f;
    int displayIdx = -1;
    float intervalTime = 0.0f;
    bool ControlSelfSize = false;
    Engine::Rect padding;
    Engine::Vector2 childSize;

    void ResetDisplayInterval();
    void UpdateDisplayInterval();
    bool CheckIndexCanShow(int idx) const noexcept { return !enableIntervalDisplay || idx <= displayIdx; }
    int GetLastDisplayIndex() const noexcept { return displayIdx; }
    void CalculateSize(int count);

    /// The pacing beside `view`, added (with the defaults: everything shows) when missing.
    static ABaseLoopView& Of(Engine::LoopViewBase& view);

    // Engine::LoopViewPacing: what the views call.
    void OnViewInit() override { ResetDisplayInterval(); }
    void OnViewUpdate() override { UpdateDisplayInterval(); }
    bool CanShowItem(int itemIndex) override { return CheckIndexCanShow(itemIndex); }
    void OnItemCountChanged(int itemCount) override { CalculateSize(itemCount); }

private:
    /// displayCurve at `time` into displayOnePerTime; an empty curve (removed) is an error.
    void TakeGap(float time);
};
