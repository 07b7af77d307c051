/*
 * Blends the bottom colour towards the top colour by normalised height.
 */
#include "engine/ui/GradientEffect.h"

namespace Engine {

Color GradientEffect::ColorAt(float t) const { return Color::Lerp(bottomColor, topColor, t); }

}  // namespace Engine
