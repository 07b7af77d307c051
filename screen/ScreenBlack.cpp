/*
 * Splits the gap between the screen and a panel's rectangle evenly over opposite bars, hiding a
 * pair that has no gap to fill.
 */
#include "screen/ScreenBlack.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"

namespace Orvane {

namespace {

void SetBar(Engine::RectTransform* bar, bool shown, bool width, float size) {
    if (bar == nullptr) return;
    bar->sceneObject()->SetActive(shown);
    if (!shown) return;
    Engine::Vector2 delta = bar->sizeDelta();
    (width ? delta.x : delta.y) = size;
    bar->SetSizeDelta(delta);
}

}  // namespace

void ScreenBlack::SetRectInfo(Engine::RectTransform* safeArea, bool island) {
    if (safeArea == nullptr) return;
    const Engine::Rect panel = safeArea->rect();
    // A panel larger than the screen counts as having no gap.
    const float gapWidth = std::max(0.0f, static_cast<float>(Engine::Screen::width()) - panel.width);
    const float gapHeight = std::max(0.0f, static_cast<float>(Engine::Screen::height()) - panel.height);
    // Example: island with a 1080 x 2400 screen and a 1080 x 2200 panel gives d1 = 200 and d2 = 0,
    // so left and right become 100 wide and top and bottom are hidden.
    const float d1 = island ? gapHeight : gapWidth;
    const float d2 = island ? gapWidth : gapHeight;
    SetBar(left.Get(), d1 > 0.0f, true, d1 / 2);
    SetBar(right.Get(), d1 > 0.0f, true, d1 / 2);
    SetBar(top.Get(), d2 > 0.0f, false, d2 / 2);
    SetBar(bottom.Get(), d2 > 0.0f, false, d2 / 2);
}

}  // namespace Orvane
