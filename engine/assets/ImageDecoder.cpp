/*
 * Decodes PNG or JPEG bytes into RGBA8 in stages, each of which limits what the next may be given.
 * The signature picks the format, the structural checks walk the file, the declared size is held
 * to the limits, and only then does stb_image decode. The output is written after the last check,
 * so a failed call leaves it as it was.
 */
#include "engine/assets/ImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/assets/BundleLimits.h"
#include "engine/assets/ImageCheck.h"

namespace Engine {
namespace {

bool IsPng(std::span<const std::uint8_t> d) {
    static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return d.size() >= 8 && std::memcmp(d.data(), kSig, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> d) {
    return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

/// A PNG's declared size from its IHDR chunk (which must come first).
bool PngSize(std::span<const std::uint8_t> d, std::uint64_t& w, std::uint64_t& h) {
    // The 8-byte signature and 4-byte chunk length put the type at 12, the width at 16 and the
    // height at 20.
    if (d.size() < 24 || std::memcmp(d.data() + 12, "IHDR", 4) != 0) return false;
    w = Be32(d.data() + 16);
    h = Be32(d.data() + 20);
    return true;
}

struct StbiFree {
    void operator()(stbi_uc* p) const noexcept { stbi_image_free(p); }
};

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> data, DecodedImage& out, std::string& error) {
    // Only the two formats bundles carry: stb_image would also guess at others (TGA has no
    // signature at all), which widens what a damaged file can reach.
    if (!IsPng(data) && !IsJpeg(data)) {
        error = "not a PNG or JPEG image";
        return false;
    }
    // stb_image takes the length as an int.
    if (data.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "image file too large";
        return false;
    }
    const int len = static_cast<int>(data.size());
    if (IsPng(data) ? !CheckPngChunks(data, error) : !CheckJpegSegments(data, error)) return false;
    // The declared size is checked first: stb_image allocates the whole image up front.
    std::uint64_t declaredW = 0, declaredH = 0;
    int w = 0, h = 0, comp = 0;
    const bool png = IsPng(data);
    if (png && !PngSize(data, declaredW, declaredH)) {
        error = "damaged image (no PNG header)";
        return false;
    }
    // A JPEG's size sits in a frame segment at no fixed offset, so the decoder's header scan
    // supplies it. For PNG that call waits until the size has passed the limits.
    if (!png) {
        if (!stbi_info_from_memory(data.data(), len, &w, &h, &comp)) {
            error = std::string("damaged image (") + stbi_failure_reason() + ")";
            return false;
        }
        declaredW = static_cast<std::uint64_t>(w);
        declaredH = static_cast<std::uint64_t>(h);
    }
    const std::uint64_t side = static_cast<std::uint64_t>(BundleLimits::kMaxImageSide);
    if (declaredW == 0 || declaredH == 0) {
        error = "damaged image (no pixels)";
        return false;
    }
    // The side tests come first, so the product is at most 2^28. The second limit ties pixels to
    // file size: 8 * 1032 + 64 = 8320 per byte, so a 100-byte file may declare up to 832000
    // pixels.
    if (declaredW > side || declaredH > side ||
        declaredW * declaredH > data.size() * BundleLimits::kMaxImagePixelsPerByte) {
        error = "image too large (" + std::to_string(declaredW) + "x" + std::to_string(declaredH) + ")";
        return false;
    }
    if (png && !stbi_info_from_memory(data.data(), len, &w, &h, &comp)) {
        error = std::string("damaged image (") + stbi_failure_reason() + ")";
        return false;
    }
    const auto pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    int dw = 0, dh = 0, dcomp = 0;
    // The final 4 asks for four channels whatever the file holds, which is why the byte count
    // below is pixels * 4 and does not use comp.
    std::unique_ptr<stbi_uc, StbiFree> decoded(stbi_load_from_memory(data.data(), len, &dw, &dh, &dcomp, 4));
    if (!decoded) {
        error = std::string("damaged image (") + stbi_failure_reason() + ")";
        return false;
    }
    // The copy below is sized from w and h, so the decoded buffer must have exactly those
    // dimensions.
    if (dw != w || dh != h) {
        error = "damaged image (size changed while decoding)";
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(pixels) * 4;
    out.width = w;
    out.height = h;
    out.rgba.assign(decoded.get(), decoded.get() + bytes);
    return true;
}

}  // namespace Engine
