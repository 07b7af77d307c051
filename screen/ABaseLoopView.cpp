/*
 * Paces how fast a recycling view may reveal its items, and sizes the view's rectangle from the
 * item count. The view's init hook resets the clock and the index; each update hook adds frame
 * time and may raise displayIdx, which the show check then compares with an item's index. TakeGap
 * refreshes the gap after a reset and after each timed reveal, so the curve is sampled per reveal
 * and not per frame.
 */
#include "screen/ABaseLoopView.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

Engine::AnimationCurve ABaseLoopView::DefaultDisplayCurve() {
    return Engine::AnimationCurve({Engine::Keyframe(0.0f, 0.05f, 0.0f, 0.0f), Engine::Keyframe(2.0f, 0.01f, 0.0f, 0.0f)});
}

ABaseLoopView& ABaseLoopView::Of(Engine::LoopViewBase& view) {
    Engine::SceneObject* object = view.sceneObject();
    if (auto* pacing = object->GetComponent<ABaseLoopView>()) return *pacing;
    return *object->AddComponent<ABaseLoopView>();
}

void ABaseLoopView::TakeGap(float time) {
    // With no keys the previous gap stays in force, so the reveal goes on at the old pace.
    if (displayCurve.length() == 0) {
        Engine::Log::Error("ABaseLoopView on '" + sceneObject()->name() + "': displayCurve has no keys");
        return;
    }
    displayOnePerTime = displayCurve.Evaluate(time);
}

void ABaseLoopView::ResetDisplayInterval() {
    intervalTime = 0.0f;
    lastShowTime = 0.0f;
    // -1 holds back even index 0 until the first gap has passed.
    displayIdx = -1;
    TakeGap(0.0f);
}

void ABaseLoopView::UpdateDisplayInterval() {
    if (!enableIntervalDisplay) return;
    if (displayOnePerTime <= 0.0f) {
        displayIdx = kShowAll;
        return;
    }
    intervalTime += Engine::Time::deltaTime();
    // At most one index is released per update, however long the frame: 0.5 s against a gap of
    // 0.05 s still gives one, and the surplus is dropped because lastShowTime jumps to the
    // present.
    if (intervalTime - lastShowTime < displayOnePerTime) return;
    lastShowTime = intervalTime;
    // The bound keeps the increment from overflowing int.
    if (displayIdx < kShowAll) ++displayIdx;
    TakeGap(intervalTime);
}

void ABaseLoopView::CalculateSize(int count) {
    if (!ControlSelfSize) return;
    Engine::RectTransform* rect = sceneObject()->rectTransform();
    if (rect == nullptr) {
        Engine::Log::Error("ABaseLoopView on '" + sceneObject()->name() + "': no UI rectangle to size");
        return;
    }
    const float n = static_cast<float>(count);
    // An axis with childSize 0 keeps just its padding: 4 items of (0, 50) with zero padding give
    // (0, 200).
    rect->SetSizeDelta(Engine::Vector2(padding.xMin() + padding.xMax() + childSize.x * n,
                                       padding.yMin() + padding.yMax() + childSize.y * n));
}
