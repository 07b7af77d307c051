#pragma once
// The UI gradient effect: tints a graphic's vertices from `topColor` at its top edge to
// `bottomColor` at its bottom edge. Screens and scripts set the two colours; the UI
// drawing does not apply the tint yet, so the effect keeps the state only.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace Engine {

class GradientEffect final : public Behaviour {
public:
    GradientEffect() = default;

    Color topColor = Color::white;
    Color bottomColor = Color::black;

    /// The tint at normalised height t (0 the bottom edge, 1 the top; clamped).
    Color ColorAt(float t) const;
};

}  // namespace Engine
