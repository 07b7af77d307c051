#pragma once
// Helpers the UI graphics share to build draw quads.
#include <array>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Texture2D;

/// The quad image of a texture (its instance id as the upload id).
QuadImage QuadImageOf(const Texture2D& texture);
/// Sets the quad's screen corners to the part (u0, v0) .. (u1, v1) of the rectangle with
/// world corners `c` (bottom-left, top-left, top-right, bottom-right); u along the bottom
/// edge, v along the left edge.
void SetQuadCorners(DrawQuad& quad, const std::array<Vector3, 4>& c, float u0, float v0, float u1, float v1);
/// colour x the canvas groups' alpha.
Color TintOf(const Color& color, const UiDrawContext& context);

}  // namespace Engine
