// The off-screen back end: SDL's software renderer drawing into a memory surface. Needs
// no display and no SDL video initialisation.
#include <SDL.h>

#include "engine/core/Errors.h"
#include "engine/render/Backends.h"
#include "engine/render/SdlBackend.h"

namespace Engine {

namespace {
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};

// The textures cached in the base belong to renderer_, and renderer_ draws into surface_, so
// teardown must run textures, renderer, surface.
class OffscreenBackend final : public SdlBackend {
public:
    OffscreenBackend(int width, int height) : SdlBackend(width, height) {
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!surface_) throw EngineError("cannot make the off-screen surface: " + SdlError());
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        if (!renderer_) throw EngineError("cannot make the off-screen renderer: " + SdlError());
        AttachRenderer(renderer_.get());
    }
    // Runs before the members and the base are destroyed, so the cached textures go while their
    // renderer still exists.
    ~OffscreenBackend() override { ReleaseTextures(); }

    /// A new surface and renderer of the new size (the textures are uploaded again).
    bool Resize(int width, int height) override {
        if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
        // The new pair is built in locals, so a failure returns false with the old target and its
        // textures intact.
        std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!surface) return false;
        std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) return false;
        // Textures cannot move to another renderer; the next Draw uploads them again. Assigning
        // renderer_ before surface_ destroys the old renderer while the surface it draws into
        // still exists.
        ReleaseTextures();
        renderer_ = std::move(renderer);
        surface_ = std::move(surface);
        AttachRenderer(renderer_.get());
        SetFrameSize(width, height);
        return true;
    }

protected:
    // Lets ReadPixels and WriteScreenshotOfLastFrame read the surface directly after EndFrame,
    // without a kept copy.
    bool pixelsSurvivePresent() const noexcept override { return true; }

private:
    // Declared before renderer_ because members are destroyed in reverse order.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
};
}  // namespace

std::unique_ptr<RenderBackend> MakeOffscreenBackend(int width, int height) {
    // Same range as Resize, which returns false instead of throwing. At the limit, 16384 x 16384 x
    // 4 bytes is 1 GiB.
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw ArgumentError("off-screen size must be 1..16384 pixels each side, got " + std::to_string(width) + "x" +
                            std::to_string(height));
    return std::make_unique<OffscreenBackend>(width, height);
}

}  // namespace Engine
