#pragma once
// Internal to the render back ends (include from engine/render .cpp files only): the
// drawing routine the off-screen and window back ends share, on an SDL_Renderer.
//
// Rectangular quads (upright, turned or mirrored) are drawn with SDL's rectangle copies
// and fills, tinted through the texture's colour and alpha modulation; skewed quads become
// two SDL_RenderGeometry triangles with per-vertex tint. Everything alpha-blends, except
// that rectangles known to be opaque (an image without a translucent texel, or a solid
// colour, at full tint alpha) are copied without blending: the same pixels, but SDL's
// software renderer then stretches them with its plain copy instead of its per-pixel
// blending loop. For the same reason the frame's clear is deferred to the first drawn quad
// and dropped when that quad opaquely covers the whole frame (a background). SDL 2.26's
// software triangle path stretches textures over one texel less than the GPU renderers
// and overflows on screen-sized triangles, hence the rectangle path.
// Textures are uploaded once per QuadImage::id (RGBA8; nearest-neighbour sampling unless
// linear filtering is asked for) and dropped when no quad used them for
// kEvictAfterFrames frames. Screenshots (PNG through stb_image_write) and read-back live
// here too.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace Engine {

struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const noexcept;
};

class SdlBackend : public RenderBackend {
public:
    static constexpr long long kEvictAfterFrames = 3;

    ~SdlBackend() override;

    void BeginFrame(const Color& clearColor) override;
    void Draw(const DrawList& list) override;
    void EndFrame() final;
    int width() const noexcept override { return width_; }
    int height() const noexcept override { return height_; }
    bool ReadPixels(PixelImage& out) override;
    long long frameNumber() const noexcept override { return frames_; }
    void SetScreenshot(long long frameNumber, std::string path) override;
    bool screenshotWritten() const noexcept override { return screenshotWritten_; }
    bool WriteScreenshotOfLastFrame() override;
    std::string screenshotError() const override { return screenshotError_; }
    void SetKeepLastFrame(bool keep) override { keepLastFrame_ = keep; }
    void SetTextureFiltering(TextureFiltering filtering) override;

    /// Textures currently uploaded (for tests of the cache).
    std::size_t cachedTextureCount() const noexcept { return cache_.size(); }

protected:
    SdlBackend(int width, int height);
    /// Set by the derived class once its renderer exists (not owned; it must outlive
    /// the textures, so derived classes call ReleaseTextures() before destroying it).
    void AttachRenderer(SDL_Renderer* renderer) noexcept { renderer_ = renderer; }
    void ReleaseTextures() noexcept { cache_.clear(); }
    SDL_Renderer* renderer() const noexcept { return renderer_; }
    /// A new frame size (the derived class resized its target); the last frame is dropped.
    void SetFrameSize(int width, int height) noexcept {
        width_ = width;
        height_ = height;
        lastFrameValid_ = false;
    }
    /// Whether the renderer's pixels stay readable after EndFrame (a memory surface does;
    /// a presented window back buffer does not).
    virtual bool pixelsSurvivePresent() const noexcept = 0;
    /// Shows the finished frame (windows); called at the end of EndFrame.
    virtual void Present() {}

private:
    struct CachedTexture {
        std::unique_ptr<SDL_Texture, SdlTextureDeleter> texture;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
        bool opaque = false;  // every texel has alpha 255
        /// Whether each source region sampled so far (x, y, w, h packed) holds only texels
        /// of alpha 255: an atlas mixes opaque backgrounds with translucent sprites.
        std::unordered_map<std::uint64_t, bool> opaqueRegions;
    };
    CachedTexture* TextureFor(const QuadImage& image);
    /// Whether the texels a nearest-sampled copy of `source` reads all have alpha 255.
    bool RegionOpaque(CachedTexture& cached, const QuadImage& image, const SDL_Rect& source) const;
    /// Clears the frame if BeginFrame's clear is still pending.
    void FlushClear();
    bool ReadRenderer(PixelImage& out);
    void WriteScreenshot();

    int width_;
    int height_;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::uint64_t, CachedTexture> cache_;
    long long frames_ = 0;
    bool inFrame_ = false;
    bool clearPending_ = false;
    std::uint8_t clearColor_[4] = {0, 0, 0, 0};
    bool keepLastFrame_ = false;
    TextureFiltering filtering_ = TextureFiltering::Nearest;
    PixelImage lastFrame_;
    bool lastFrameValid_ = false;
    long long screenshotFrame_ = -1;
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    std::string screenshotError_;
};

/// SDL's last error as a string ("unknown SDL error" when empty).
std::string SdlError();

}  // namespace Engine
