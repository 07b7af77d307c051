/*
 * Fits a panel's anchors to the fractions of the screen the adapter leaves free, and tells the
 * adapter when the panel comes, goes or changes its wish to mask the cut-out. Enabling registers
 * the panel first and then applies the anchors; later orientation switches reach it through the
 * adapter's RefreshExistUI, which calls ApplySafeArea again.
 */
#include "screen/SafeAreaRect.h"

#include "engine/core/SceneObject.h"
#include "screen/ScreenAdapter.h"

namespace Orvane {

Engine::RectTransform* SafeAreaRect::rectTransform() {
    if (!_rect) _rect = sceneObject()->rectTransform();
    return _rect.Get();
}

void SafeAreaRect::SetOperatorMaxRate(float value) {
    m_operatorMaxRate = value;
    ApplySafeArea();
}

void SafeAreaRect::SetOperatorMinRate(float value) {
    m_opeartorMinRate = value;
    ApplySafeArea();
}

void SafeAreaRect::SetClipUnSafeArea(bool value) {
    if (m_clipUnsafe == value) return;
    m_clipUnsafe = value;
    ScreenAdapter::TryUpdateMaskRect();
}

void SafeAreaRect::ApplySafeArea() {
    Engine::RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    const Engine::Vector2 cut = ScreenAdapter::GetSafeLimitRange(m_operatorMaxRate, m_opeartorMinRate);
    const float a = cut.x;
    const float b = cut.y;
    // The cut is given per long and short side, so portrait swaps the axes: (0.05, 0) gives x
    // anchors 0.05 .. 0.95 in landscape and y anchors 0.05 .. 0.95 in portrait.
    if (ScreenAdapter::IsLandscape()) {
        rect->SetAnchorMin({a, b});
        rect->SetAnchorMax({1.0f - a, 1.0f - b});
    } else {
        rect->SetAnchorMin({b, a});
        rect->SetAnchorMax({1.0f - b, 1.0f - a});
    }
}

void SafeAreaRect::Awake() {
    if (!scaler) scaler = GetComponentInParent<Engine::CanvasScaler>();
}

void SafeAreaRect::OnEnable() {
    ScreenAdapter::AttachNeedMaskUI(this);
    ApplySafeArea();
}

void SafeAreaRect::OnDisable() { ScreenAdapter::DetachNeedMaskUI(this); }

}  // namespace Orvane
