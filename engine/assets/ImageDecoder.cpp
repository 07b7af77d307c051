#include "engine/assets/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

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

struct SurfaceFree {
    void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// SDL2_image notes which formats it has started in a plain flag; starting both once, before
// any decoder thread uses them, keeps that flag from being written by several threads.
void StartImageFormats() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool Damaged(std::string& error) {
    error = std::string("damaged image (") + SDL_GetError() + ")";
    return false;
}

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> data, DecodedImage& out, std::string& error) {
    // Only the two formats bundles carry: a decoder that guesses at others (TGA has no
    // signature at all) widens what a damaged file can reach.
    const bool png = IsPng(data);
    if (!png && !IsJpeg(data)) {
        error = "not a PNG or JPEG image";
        return false;
    }
    if (data.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "image file too large";
        return false;
    }
    // The declared size is checked first: the decoders allocate the whole image up front.
    std::uint64_t declaredW = 0, declaredH = 0;
    if (png ? !CheckPngChunks(data, declaredW, declaredH, error) : !CheckJpegSegments(data, declaredW, declaredH, error))
        return false;
    const std::uint64_t side = static_cast<std::uint64_t>(BundleLimits::kMaxImageSide);
    if (declaredW == 0 || declaredH == 0) {
        error = "damaged image (no pixels)";
        return false;
    }
    if (declaredW > side || declaredH > side ||
        declaredW * declaredH > data.size() * BundleLimits::kMaxImagePixelsPerByte) {
        error = "image too large (" + std::to_string(declaredW) + "x" + std::to_string(declaredH) + ")";
        return false;
    }

    StartImageFormats();
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (rw == nullptr) return Damaged(error);
    Surface decoded(png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    SDL_RWclose(rw);
    if (!decoded) return Damaged(error);
    if (static_cast<std::uint64_t>(decoded->w) != declaredW || static_cast<std::uint64_t>(decoded->h) != declaredH) {
        error = "damaged image (size changed while decoding)";
        return false;
    }
    // RGBA32 is R, G, B, A in memory order; a colour key (a PNG's single transparent colour)
    // becomes alpha in the conversion.
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Damaged(error);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                    pixels + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), row);
    return true;
}

}  // namespace Engine
