#pragma once
// The UI layer's draw source: canvases by sorting order, graphics in hierarchy order,
// quads in screen pixels from the RectTransforms' world corners.
namespace Engine {

struct DrawList;

/// Fits the root canvases to the screen, then appends every visible graphic's quads.
void EmitUiQuads(DrawList& list);

}  // namespace Engine
