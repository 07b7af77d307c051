#pragma once
// A UI drawing group. A root canvas (no canvas above it) covers the screen: the UI layer
// drives its RectTransform to the screen size divided by the scale factor (from its
// CanvasScaler, else 1), scaled by that factor, so its world space is screen pixels.
//
// Drawing order: canvases that sort on their own (root canvases and nested canvases with
// overrideSorting) are drawn by sortingOrder, lower first; equal orders keep hierarchy
// order. A nested canvas without overrideSorting draws inside its parent's order, at its
// place in the hierarchy. Within a canvas, graphics draw in hierarchy (pre-)order.
#include "engine/core/Behaviour.h"

namespace Engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    Canvas() = default;

    /// Kept as a field; every mode renders in screen space here.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

    int sortingOrder() const noexcept { return sortingOrder_; }
    void SetSortingOrder(int value) noexcept;
    bool overrideSorting() const noexcept { return overrideSorting_; }
    void SetOverrideSorting(bool value) noexcept;

    /// No enabled canvas on any ancestor.
    bool isRootCanvas() const;
    /// The outermost enabled canvas at or above this one.
    Canvas* rootCanvas() const;
    /// Whether this canvas has its own place in the drawing order (root or override).
    bool SortsOnItsOwn() const { return isRootCanvas() || overrideSorting_; }
    /// The root canvas's scale factor (UI units -> screen pixels).
    float scaleFactor() const;

    /// Lays a root canvas over a screen of `width` x `height` pixels (nested: nothing).
    void FitToScreen(float width, float height);
    /// FitToScreen with the current device profile's screen.
    void FitToCurrentScreen();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

}  // namespace Engine
