#pragma once
// Minimal automatic layout: a grid that places its children in cells, an element that
// states its preferred size or opts out of layout, and a fitter that sizes its rect to
// the preferred size of its content. Layouts are applied each frame in LateUpdate and on
// demand (SetLayout / Fit).
#include "engine/core/Behaviour.h"
#include "engine/math/RectOffset.h"
#include "engine/math/Vector2.h"
#include "engine/text/TextRenderer.h"

namespace Engine {

class RectTransform;
class Registry;

class LayoutElement : public Behaviour {
public:
    LayoutElement() = default;
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    /// -1: not set.
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    int layoutPriority = 1;
};

class GridLayoutGroup : public Behaviour {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;

    RectOffset padding;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Places the active children that take part in layout (sibling order) in cells.
    void SetLayout();
    /// Columns and rows for `count` children in the current rect width/height.
    Vector2 GridSize(int count) const;
    /// The size the grid needs for its current children.
    Vector2 PreferredSize() const;

protected:
    void LateUpdate() override { SetLayout(); }
};

class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Sizes the rect on the fitted axes (its own LayoutElement, grid or text decides).
    void Fit();

protected:
    void LateUpdate() override { Fit(); }
};

void RegisterLayoutTypes(Registry& r);

}  // namespace Engine
