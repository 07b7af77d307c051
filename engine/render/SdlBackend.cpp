#include "engine/render/SdlBackend.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace Engine {

void SdlTextureDeleter::operator()(SDL_Texture* texture) const noexcept {
    if (texture != nullptr) SDL_DestroyTexture(texture);
}

std::string SdlError() {
    const char* message = SDL_GetError();
    return (message != nullptr && *message != '\0') ? std::string(message) : std::string("unknown SDL error");
}

SdlBackend::SdlBackend(int width, int height) : width_(width), height_(height) {}

SdlBackend::~SdlBackend() = default;

namespace {
Uint8 ClearByte(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

void SdlBackend::BeginFrame(const Color& clearColor) {
    inFrame_ = true;
    clearColor_[0] = ClearByte(clearColor.r);
    clearColor_[1] = ClearByte(clearColor.g);
    clearColor_[2] = ClearByte(clearColor.b);
    clearColor_[3] = ClearByte(clearColor.a);
    clearPending_ = true;  // done by the first Draw (or skipped when its first quad covers all)
}

void SdlBackend::FlushClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    SDL_RenderClear(renderer_);
}

namespace {
/// Whether every texel of the w x h block at (x, y) (inside the image) has alpha 255.
bool BlockOpaque(const QuadImage& image, int x, int y, int w, int h) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int row = y; row < y + h; ++row) {
        const std::uint8_t* alpha = image.pixels + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 4 + 3;
        for (int i = 0; i < w; ++i)
            if (alpha[static_cast<std::size_t>(i) * 4] != 255) return false;
    }
    return true;
}

bool AllOpaque(const QuadImage& image) { return BlockOpaque(image, 0, 0, image.width, image.height); }
}  // namespace

bool SdlBackend::RegionOpaque(CachedTexture& cached, const QuadImage& image, const SDL_Rect& source) const {
    if (cached.opaque) return true;
    // Linear sampling may read texels beside the region (an atlas's transparent padding):
    // only a wholly opaque texture counts then.
    if (filtering_ != TextureFiltering::Nearest) return false;
    if (source.w <= 0 || source.h <= 0 || source.x < 0 || source.y < 0 || source.x + source.w > image.width ||
        source.y + source.h > image.height)
        return false;
    const auto field = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
    const std::uint64_t key = field(source.x) << 48 | field(source.y) << 32 | field(source.w) << 16 | field(source.h);
    const auto [it, added] = cached.opaqueRegions.try_emplace(key, false);
    if (added) it->second = BlockOpaque(image, source.x, source.y, source.w, source.h);
    return it->second;
}

SdlBackend::CachedTexture* SdlBackend::TextureFor(const QuadImage& image) {
    auto it = cache_.find(image.id);
    if (it != cache_.end() && it->second.width == image.width && it->second.height == image.height) {
        it->second.lastUsed = frames_;
        return &it->second;
    }
    std::unique_ptr<SDL_Texture, SdlTextureDeleter> texture(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height));
    if (!texture) {
        Log::Error("cannot upload a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                   " image: " + SdlError());
        return nullptr;
    }
    SDL_UpdateTexture(texture.get(), nullptr, image.pixels, image.width * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Set per texture rather than through SDL_HINT_RENDER_SCALE_QUALITY (process-wide):
    // nearest by default, so that the software and GPU renderers sample the same texels.
    SDL_SetTextureScaleMode(texture.get(),
                            filtering_ == TextureFiltering::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    CachedTexture& cached = cache_[image.id];
    cached = CachedTexture{std::move(texture), image.width, image.height, frames_, AllOpaque(image), {}};
    return &cached;
}

namespace {
/// A quad that is a rectangle (any turn, possibly mirrored), in SDL's top-down pixels.
struct RectangleQuad {
    SDL_FRect destination;  // before turning, around its centre
    double angle = 0;       // degrees, clockwise on screen
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

/// The quad as a rectangle copy, or false when its corners make no rectangle (skewed).
bool AsRectangle(const DrawQuad& q, float screenHeight, RectangleQuad& out) {
    const Vector2 e1 = q.corners[3] - q.corners[0];  // bottom edge: left to right
    const Vector2 e2 = q.corners[1] - q.corners[0];  // left edge: bottom to top
    const float w = e1.magnitude();
    const float h = e2.magnitude();
    if (w <= 0.0f || h <= 0.0f) return false;
    const Vector2 far = q.corners[0] + e1 + e2;
    const float tolerance = 1e-3f * (w + h);
    if ((far - q.corners[2]).magnitude() > tolerance || std::fabs(Vector2::Dot(e1, e2)) > tolerance * (w + h))
        return false;
    const Vector2 centre = q.corners[0] + (e1 + e2) * 0.5f;
    out.destination = SDL_FRect{centre.x - w * 0.5f, screenHeight - centre.y - h * 0.5f, w, h};
    // Counter-clockwise in the bottom-up screen is clockwise in SDL's top-down one.
    out.angle = -std::atan2(e1.y, e1.x) * 180.0 / 3.14159265358979323846;
    if (std::fabs(out.angle) < 1e-4) out.angle = 0;
    // The left edge runs clockwise from the bottom edge: mirrored top to bottom.
    out.flip = (e1.x * e2.y - e1.y * e2.x) < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    return true;
}

/// Whether SDL's whole-pixel version of `r` (its corners truncated or rounded) holds every
/// pixel of a width x height frame: corners on whole pixels, or two pixels beyond the frame.
bool Covers(const SDL_FRect& r, int width, int height) {
    const auto whole = [](float v) { return v == std::floor(v); };
    const auto side = [&](float start, float size, int frame) {
        if (start > 0.0f) return false;
        if (whole(start) && whole(size)) return start + size >= static_cast<float>(frame);
        return start + size >= static_cast<float>(frame) + 2.0f && start <= -2.0f;
    };
    return side(r.x, r.w, width) && side(r.y, r.h, height);
}
}  // namespace

void SdlBackend::SetTextureFiltering(TextureFiltering filtering) {
    filtering_ = filtering;
    const SDL_ScaleMode mode = filtering == TextureFiltering::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    for (auto& [id, cached] : cache_) SDL_SetTextureScaleMode(cached.texture.get(), mode);
}

void SdlBackend::Draw(const DrawList& list) {
    // Rectangles (every UI quad, turned or not) go through SDL's rectangle copies and
    // fills; only skewed quads become triangles. SDL 2.26's software triangle path
    // stretches textures over one texel less than the GPU renderers and overflows on
    // screen-sized triangles, while its rectangle copies sample like the GPU does.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    const float h = static_cast<float>(height_);
    for (const DrawQuad& quad : list.quads) {
        if (quad.tint.a <= 0.0f) continue;
        SDL_Texture* texture = nullptr;
        CachedTexture* cached = nullptr;
        const bool textured = quad.image.pixels != nullptr && quad.image.width > 0 && quad.image.height > 0;
        if (textured) {
            cached = TextureFor(quad.image);
            if (cached == nullptr) continue;
            texture = cached->texture.get();
        }
        const SDL_Rect source{static_cast<int>(std::lround(quad.source.x)), static_cast<int>(std::lround(quad.source.y)),
                              static_cast<int>(std::lround(quad.source.width)),
                              static_cast<int>(std::lround(quad.source.height))};
        const SDL_Color color{ClearByte(quad.tint.r), ClearByte(quad.tint.g), ClearByte(quad.tint.b), ClearByte(quad.tint.a)};
        bool ok = true;
        RectangleQuad rect;
        if (AsRectangle(quad, h, rect) && (textured || rect.angle == 0)) {
            const bool opaque = color.a == 255 && (!textured || RegionOpaque(*cached, quad.image, source));
            // Blending an opaque source gives the source's pixels: copy it instead.
            const SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (clearPending_ && !(opaque && rect.angle == 0 && Covers(rect.destination, width_, height_)))
                FlushClear();
            clearPending_ = false;
            if (textured) {
                SDL_SetTextureBlendMode(texture, blend);
                SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(texture, color.a);
                if (rect.angle == 0 && rect.flip == SDL_FLIP_NONE)
                    ok = SDL_RenderCopyF(renderer_, texture, &source, &rect.destination) == 0;
                else
                    ok = SDL_RenderCopyExF(renderer_, texture, &source, &rect.destination, rect.angle, nullptr,
                                           rect.flip) == 0;
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, blend);
                SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
                ok = SDL_RenderFillRectF(renderer_, &rect.destination) == 0;
            }
        } else {
            FlushClear();
            // Untextured (solid) geometry blends with the renderer's draw blend mode.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            if (texture != nullptr) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            // Texture coordinates of the corners, in the image's top-first rows.
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (textured) {
                const float iw = static_cast<float>(quad.image.width);
                const float ih = static_cast<float>(quad.image.height);
                u0 = quad.source.x / iw;
                u1 = (quad.source.x + quad.source.width) / iw;
                v0 = quad.source.y / ih;                         // top edge
                v1 = (quad.source.y + quad.source.height) / ih;  // bottom edge
            }
            const SDL_FPoint uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};  // BL, TL, TR, BR
            SDL_Vertex vertices[4];
            for (int i = 0; i < 4; ++i) {
                vertices[i].position = SDL_FPoint{quad.corners[i].x, h - quad.corners[i].y};
                vertices[i].color = color;
                vertices[i].tex_coord = uv[i];
            }
            ok = SDL_RenderGeometry(renderer_, texture, vertices, 4, kIndices, 6) == 0;
        }
        if (!ok) Log::Error("cannot draw a quad: " + SdlError());
    }
}

bool SdlBackend::ReadRenderer(PixelImage& out) {
    FlushClear();
    PixelImage image(width_, height_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width_ * 4) != 0) {
        Log::Error("cannot read the frame's pixels: " + SdlError());
        return false;
    }
    out = std::move(image);
    return true;
}

bool SdlBackend::ReadPixels(PixelImage& out) {
    if (inFrame_ || pixelsSurvivePresent()) return ReadRenderer(out);
    if (!lastFrameValid_) return false;
    out = lastFrame_;
    return true;
}

void SdlBackend::SetScreenshot(long long frameNumber, std::string path) {
    screenshotFrame_ = frameNumber;
    screenshotPath_ = std::move(path);
    screenshotWritten_ = false;
    screenshotError_.clear();
}

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::string*>(context);
    bytes->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace

void SdlBackend::WriteScreenshot() {
    PixelImage image;
    std::string bytes;
    std::string error;
    if (!ReadRenderer(image)) {
        error = "cannot read the frame: " + SdlError();
    } else if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 4, image.rgba.data(),
                                      image.width * 4) == 0) {
        error = "PNG encoding failed";
    } else {
        if (WriteFileAtomically(screenshotPath_, bytes, &error)) {
            screenshotWritten_ = true;
            Log::Info("screenshot of frame " + std::to_string(frames_) + " written to '" + screenshotPath_ + "'");
            return;
        }
    }
    screenshotError_ = "cannot write screenshot '" + screenshotPath_ + "': " + error;
    Log::Error(screenshotError_);
}

bool SdlBackend::WriteScreenshotOfLastFrame() {
    if (screenshotPath_.empty()) return false;
    if (frames_ == 0 || inFrame_ || !pixelsSurvivePresent()) {
        screenshotError_ = "cannot write screenshot '" + screenshotPath_ + "': no frame was drawn";
        return false;
    }
    WriteScreenshot();  // the render target still holds the last frame
    return screenshotWritten_;
}

void SdlBackend::EndFrame() {
    FlushClear();
    ++frames_;
    if (frames_ == screenshotFrame_) WriteScreenshot();
    if (keepLastFrame_ && !pixelsSurvivePresent()) lastFrameValid_ = ReadRenderer(lastFrame_);
    inFrame_ = false;
    Present();
    // Drop the uploads no quad used lately (run-time images such as old text bitmaps).
    std::erase_if(cache_, [this](const auto& entry) { return frames_ - entry.second.lastUsed > kEvictAfterFrames; });
}

}  // namespace Engine
