#pragma once
// The render back ends the host picks from its command line:
//   none       - headless: nothing is drawn, frames run as fast as asked;
//   off-screen - an SDL software renderer on a memory surface (no display needed), with
//                read-back and PNG screenshots;
//   window     - an SDL window with a hardware renderer where available (software
//                otherwise), input pumping and present; the host paces its loop with
//                FramePacer (engine/render/FramePacer.h).
// The off-screen and window back ends share one drawing routine, so they draw the same
// pixels. Textures are sampled nearest-neighbour by default in both (identical results on
// the software and GPU renderers); a window that shows the screen shrunk may switch to
// linear filtering with SetTextureFiltering.
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace Engine {

std::unique_ptr<RenderBackend> MakeNullBackend(int width = 0, int height = 0);
/// ArgumentError for a size outside 1..16384; EngineError with SDL's message when the
/// surface or renderer cannot be made.
std::unique_ptr<RenderBackend> MakeOffscreenBackend(int width, int height);
/// Opens the window; EngineError with SDL's message when there is no display (or the
/// window cannot be made).
std::unique_ptr<RenderBackend> MakeWindowBackend(const std::string& title, int width, int height);

}  // namespace Engine
