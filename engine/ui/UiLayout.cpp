/*
 * Places children in a grid, sizes a rect to its content and registers the types involved for
 * reflection. SetLayout and PreferredSize share LayoutChildren and GridSize, so placing and
 * measuring count the same children and cells. ContentSizeFitter::Fit picks one content source,
 * lets a LayoutElement override it axis by axis, then applies each axis by its own mode. A
 * flexible grid derives its cell count from the current rect, so a resize can change both its
 * layout and its preferred size.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ComponentFactory.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

// Collects the children that take a cell, in sibling order, which later decides their place in the
// grid. A LayoutElement excludes its child only while it is enabled.
std::vector<RectTransform*> LayoutChildren(const Transform& t) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < t.childCount(); ++i) {
        Transform* c = t.GetChild(i);
        auto* rt = dynamic_cast<RectTransform*>(c);
        if (rt == nullptr || !rt->sceneObject()->activeSelf()) continue;
        if (const auto* e = rt->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

/// 0, 0.5 or 1 along x and y (y: 0 at the top) for a TextAnchor.
Vector2 AlignmentFractions(TextAnchor a) {
    // Relies on the enum running row by row from the top, three values per row: 5 gives 5 % 3 = 2,
    // so x is 1, and 5 / 3 = 1, so y is 0.5.
    const int i = static_cast<int>(a);
    return Vector2(static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f);
}

}  // namespace

// Returns columns in x and rows in y as whole numbers held in floats; SetLayout casts them back.
// Both are at least 1 for a positive count, which its divisions by cols and rows depend on.
Vector2 GridLayoutGroup::GridSize(int count) const {
    if (count <= 0) return Vector2(0, 0);
    int cols = 1, rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        // A constraintCount of zero or less counts as one column, which keeps the division below
        // valid.
        cols = std::max(1, constraintCount);
        // Integer division rounded up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
        rows = (count + cols - 1) / cols;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        cols = (count + rows - 1) / rows;
    } else {
        const RectTransform* rt = sceneObject()->rectTransform();
        const Rect r = rt ? rt->rect() : Rect();
        if (startAxis == Axis::Horizontal) {
            // n cells have only n - 1 gaps, so one extra gap is added to let every cell count as
            // cell plus gap. Width 320 without padding, cells of 100 and gaps of 10 give 330.001 /
            // 110, hence 3 columns; the 0.001 keeps float error from losing the last cell on an
            // exact fit.
            const float avail = r.width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f;
            // The inner max keeps the divisor above zero when cell and gap cancel out. The clamp
            // keeps one column even in a rect narrower than a cell, and no more columns than
            // children.
            cols = std::clamp(static_cast<int>(std::floor(avail / std::max(cellSize.x + spacing.x, 0.001f))), 1, count);
            rows = (count + cols - 1) / cols;
        } else {
            // The same fit along the height: rows are found first and the columns follow from
            // them.
            const float avail = r.height - static_cast<float>(padding.vertical()) + spacing.y + 0.001f;
            rows = std::clamp(static_cast<int>(std::floor(avail / std::max(cellSize.y + spacing.y, 0.001f))), 1, count);
            cols = (count + rows - 1) / rows;
        }
    }
    return Vector2(static_cast<float>(cols), static_cast<float>(rows));
}

Vector2 GridLayoutGroup::PreferredSize() const {
    const Vector2 grid = GridSize(static_cast<int>(LayoutChildren(*transform()).size()));
    // Three cells of 100 with gaps of 10 take 320. The check for zero stops an empty grid from
    // subtracting a gap, leaving its padding as the whole size.
    auto extent = [](float n, float cell, float gap) { return n > 0 ? n * cell + (n - 1) * gap : 0.0f; };
    return Vector2(static_cast<float>(padding.horizontal()) + extent(grid.x, cellSize.x, spacing.x),
                   static_cast<float>(padding.vertical()) + extent(grid.y, cellSize.y, spacing.y));
}

void GridLayoutGroup::SetLayout() {
    const RectTransform* self = sceneObject()->rectTransform();
    if (self == nullptr) return;
    const std::vector<RectTransform*> children = LayoutChildren(*transform());
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const Vector2 grid = GridSize(n);
    const int cols = static_cast<int>(grid.x), rows = static_cast<int>(grid.y);
    // Cells actually used on each axis (a partly filled grid aligns as its used part).
    const int usedCols = startAxis == Axis::Horizontal ? std::min(cols, n) : cols;
    const int usedRows = startAxis == Axis::Horizontal ? rows : std::min(rows, n);
    const Rect r = self->rect();
    const float needW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float needH = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    const Vector2 align = AlignmentFractions(childAlignment);
    // Shares out the space left after padding and cells: 400 wide with 320 needed and a fraction
    // of 0.5 starts at 40. If the cells need more than there is, the remainder is negative and a
    // centred grid overhangs on both sides.
    const float startX = padding.left + (r.width - padding.horizontal() - needW) * align.x;
    const float startY = padding.top + (r.height - padding.vertical() - needH) * align.y;
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // Filling runs along the start axis first: child 5 lands at x 2, y 1 with 3 columns
        // horizontally, but at x 1, y 2 with 3 rows vertically.
        int x = startAxis == Axis::Horizontal ? i % cols : i / rows;
        int y = startAxis == Axis::Horizontal ? i / cols : i % rows;
        // Mirrors within the used cells, so the alignment offset computed above still holds; with
        // 2 used columns, child 0 moves to column 1.
        if (fromRight) x = usedCols - 1 - x;
        if (fromBottom) y = usedRows - 1 - y;
        RectTransform* c = children[i];
        // Pins both anchors to the parent's top-left corner, the one the left and top insets below
        // are counted from.
        c->SetAnchorMin(Vector2(0, 1));
        c->SetAnchorMax(Vector2(0, 1));
        // With startX 40, cells of 100 and gaps of 10, column 2 gets an inset of 40 + 2 * 110 =
        // 260.
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, startX + x * (cellSize.x + spacing.x), cellSize.x);
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, startY + y * (cellSize.y + spacing.y), cellSize.y);
    }
}

void ContentSizeFitter::Fit() {
    RectTransform* rt = sceneObject()->rectTransform();
    if (rt == nullptr) return;
    // A negative preferred size means that none was found, and apply then leaves the axis alone.
    // The minimum starts at 0, so MinSize with no minimum from any source sets the size to 0.
    Vector2 preferred(-1, -1), minimum(0, 0);
    if (const auto* grid = GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        preferred = grid->PreferredSize();
        // A grid cannot shrink below its cells, so MinSize and PreferredSize give the same result
        // unless a LayoutElement changes one of them.
        minimum = preferred;
    } else if (const auto* text = GetComponent<Text>(); text && text->enabled()) {
        preferred = Vector2(text->preferredWidth(), text->preferredHeight());
    } else if (const auto* image = GetComponent<Image>(); image && image->sprite()) {
        preferred = Vector2(image->sprite()->rect().width, image->sprite()->rect().height);
    }
    // Comes after the content sources so that its values win. Negative fields count as unset, so
    // an element giving only a width keeps the height measured from the content.
    if (const auto* e = GetComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0) preferred.x = e->preferredWidth;
        if (e->preferredHeight >= 0) preferred.y = e->preferredHeight;
        if (e->minWidth >= 0) minimum.x = e->minWidth;
        if (e->minHeight >= 0) minimum.y = e->minHeight;
    }
    auto apply = [&](FitMode mode, RectTransform::Axis axis, float pref, float min) {
        // The minimum is a floor for the preferred size: 80 preferred with a minimum of 120 gives
        // 120. Unconstrained matches neither branch and keeps the current size.
        if (mode == FitMode::PreferredSize && pref >= 0) rt->SetSizeWithCurrentAnchors(axis, std::max(pref, min));
        else if (mode == FitMode::MinSize) rt->SetSizeWithCurrentAnchors(axis, min);
    };
    apply(horizontalFit, RectTransform::Axis::Horizontal, preferred.x, minimum.x);
    apply(verticalFit, RectTransform::Axis::Vertical, preferred.y, minimum.y);
}

// Registered names are plain strings beside the member pointers, so renaming a member in C++
// leaves its registered name as it was. Each enum is added ahead of the class whose fields use it.
void RegisterLayoutTypes(Registry& r) {
    // The grid's padding; registered here unless the math layer already has it.
    if (r.Find<RectOffset>() == nullptr)
        r.Add<RectOffset>("Engine::RectOffset", TypeKind::Struct)
            .ScriptPath("Host.Engine.RectOffset")
            .Constructor<>()
            .Constructor<int, int, int, int>({"left", "right", "top", "bottom"})
            .Field("left", &RectOffset::left)
            .Field("right", &RectOffset::right)
            .Field("top", &RectOffset::top)
            .Field("bottom", &RectOffset::bottom)
            .Property("horizontal", &RectOffset::horizontal)
            .Property("vertical", &RectOffset::vertical);
    r.Add<LayoutElement>("Engine::LayoutElement", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.LayoutElement")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<LayoutElement>())
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight)
        .Field("layoutPriority", &LayoutElement::layoutPriority);
    r.Add<GridLayoutGroup::Corner>("Engine::GridLayoutGroup::Corner", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.GridLayoutGroup.Corner")
        .EnumValue("UpperLeft", GridLayoutGroup::Corner::UpperLeft)
        .EnumValue("UpperRight", GridLayoutGroup::Corner::UpperRight)
        .EnumValue("LowerLeft", GridLayoutGroup::Corner::LowerLeft)
        .EnumValue("LowerRight", GridLayoutGroup::Corner::LowerRight);
    r.Add<GridLayoutGroup::Axis>("Engine::GridLayoutGroup::Axis", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.GridLayoutGroup.Axis")
        .EnumValue("Horizontal", GridLayoutGroup::Axis::Horizontal)
        .EnumValue("Vertical", GridLayoutGroup::Axis::Vertical);
    r.Add<GridLayoutGroup::Constraint>("Engine::GridLayoutGroup::Constraint", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.GridLayoutGroup.Constraint")
        .EnumValue("Flexible", GridLayoutGroup::Constraint::Flexible)
        .EnumValue("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
        .EnumValue("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
    // Fields are bound as bare member pointers with no setter behind them, so after a change to
    // spacing or cellSize the children move only once SetLayout is called.
    r.Add<GridLayoutGroup>("Engine::GridLayoutGroup", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.GridLayoutGroup")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<GridLayoutGroup>())
        .Field("padding", &GridLayoutGroup::padding)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("childAlignment", &GridLayoutGroup::childAlignment)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Method("SetLayout", &GridLayoutGroup::SetLayout);
    r.Add<ContentSizeFitter::FitMode>("Engine::ContentSizeFitter::FitMode", TypeKind::Enum)
        .ScriptPath("Host.Engine.UI.ContentSizeFitter.FitMode")
        .EnumValue("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
        .EnumValue("MinSize", ContentSizeFitter::FitMode::MinSize)
        .EnumValue("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
    // The same holds here: a new fit mode takes effect at the next call of Fit.
    r.Add<ContentSizeFitter>("Engine::ContentSizeFitter", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.ContentSizeFitter")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<ContentSizeFitter>())
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit)
        .Method("Fit", &ContentSizeFitter::Fit);
}

}  // namespace Engine
