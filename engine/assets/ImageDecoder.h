#pragma once
// PNG and JPEG decoding to RGBA8 (libpng and libjpeg-turbo through SDL2_image, behind this
// interface). Any other format is refused, and so is any image whose declared size exceeds the
// bounds of BundleLimits, before a pixel is decoded. Engine internal; also used for images
// fetched by URL.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top first
};

/// Decodes `data`; false with `error` set ("not a PNG or JPEG image", "image too large
/// (20000x20000)", "damaged image (<decoder message>)").
bool DecodeImage(std::span<const std::uint8_t> data, DecodedImage& out, std::string& error);

}  // namespace Engine
