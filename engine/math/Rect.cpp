/*
 * Builds a rectangle's text form, keeping the number-formatting include out of Rect.h and its
 * includers.
 */
#include "engine/math/Rect.h"

#include "engine/math/FloatFormat.h"

namespace Engine {

std::string Rect::ToString() const
{
    return "(x:" + detail::FormatFixed(x, 2) + ", y:" + detail::FormatFixed(y, 2) +
           ", width:" + detail::FormatFixed(width, 2) + ", height:" + detail::FormatFixed(height, 2) + ")";
}

}  // namespace Engine
