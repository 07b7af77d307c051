#pragma once
// A CPU-side RGBA8 image: what draw commands sample and what screenshots and the
// post-process hook read and write. Rows are stored top first.
#include <cstdint>
#include <vector>

namespace Engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes (R, G, B, A), rows top first.
    std::vector<std::uint8_t> rgba;

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* Pixel(int x, int y) noexcept { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const noexcept {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace Engine
