#pragma once
// The frame's draw commands: tinted, textured quads in screen pixels, in the order they
// are drawn (the UI layer emits canvases by sorting order, then hierarchy order). Images,
// raw images, text bitmaps and overlays all reduce to these; back ends only draw quads.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

/// The pixels a quad samples. `id` identifies the pixel content for the back end's upload
/// cache: the instance id of a Texture2D, or an id from NewImageId() for images made at run
/// time (text bitmaps); a new content must get a new id. `pixels` stays valid until the
/// frame's commands are drawn. A null `pixels` draws a solid colour.
struct QuadImage {
    std::uint64_t id = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;  // RGBA8, rows top first
};

struct DrawQuad {
    QuadImage image;
    /// Sampled sub-rectangle in image pixels: (x, y) is its top-left pixel, rows top first.
    Rect source;
    /// Screen pixels, origin bottom-left: bottom-left, top-left, top-right, bottom-right.
    /// Any rotation and scale is already applied.
    Vector2 corners[4];
    /// Multiplied with the sampled colour, alpha included.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
};

struct DrawList {
    std::vector<DrawQuad> quads;
    void Clear() noexcept { quads.clear(); }
    void Add(const DrawQuad& quad) { quads.push_back(quad); }
};

/// A process-unique image id for run-time images (never equal to an object instance id:
/// these count down from the top of the range).
std::uint64_t NewImageId() noexcept;

}  // namespace Engine
