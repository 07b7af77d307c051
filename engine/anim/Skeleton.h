#pragma once
// The skeleton of a skeletal animation as its users see it: a tint colour and alpha
// (r, g, b, a; white by default) that fades and greys the whole figure.
#include "engine/math/Color.h"

namespace Engine {

class Skeleton {
public:
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    Color GetColor() const noexcept { return Color(r, g, b, a); }
    void SetColor(const Color& c) noexcept { r = c.r, g = c.g, b = c.b, a = c.a; }
};

}  // namespace Engine
