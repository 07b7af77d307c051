#pragma once
// The ripple shader of the renderer's post-process path ("Orvane/Ripple"): an expanding
// ring per live droplet that displaces and tints the camera image. The formula is in
// docs/ripple.md.
//
// Parameters read from the material: "_GradTex" (the waveform over a droplet's first
// second, 0.5 = calm; red channel), "_Drop1".."_Drop3" (x, y, time, -), "_SeaLevel",
// "_Reflection", "_Params1" (aspect, 1, 1 / wave speed, -) and "_Params2" (1, 1 / aspect,
// refraction strength, reflection strength), as RippleEffect writes them.
//
// The displacement is computed once per block of pixels, kRippleBlockSize wide and high,
// and each pixel then fetches its displaced source pixel (see docs/ripple.md for why the
// blocks are 4 x 4: a finer grid does not fit a 1080 x 2400 frame into 4 ms on one core).
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"

namespace Orvane {

inline constexpr const char* kRippleShaderName = "Orvane/Ripple";
/// The side, in pixels, of the blocks that share one displacement.
inline constexpr int kRippleBlockSize = 4;

/// Adds the shader to the renderer's shader library (again: replaces it with itself).
void RegisterRippleShader();

/// The shader: writes `destination` (sized as `source`) from `source` and `material`.
/// `blockSize` is kRippleBlockSize or 2 (the half-resolution grid, for comparison).
void RippleShade(const Engine::PixelImage& source, Engine::PixelImage& destination, const Engine::Material& material,
                 int blockSize = kRippleBlockSize);

}  // namespace Orvane
