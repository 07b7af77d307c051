#pragma once
// What draws frames: none (headless), an off-screen software surface, or a window.
// Factories live in engine/render/Backends.h.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"

namespace Engine {

struct InputState;

/// How stretched or shrunk textures are sampled.
enum class TextureFiltering { Nearest, Linear };

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// Starts a frame cleared to `clearColor`. Calling it again before EndFrame starts the
    /// frame over (the post-process path redraws the frame from its read-back image).
    virtual void BeginFrame(const Color& clearColor) = 0;
    /// Draws the quads in order (alpha blended).
    virtual void Draw(const DrawList& list) = 0;
    /// Ends the frame (presents it for a window; writes a due screenshot).
    virtual void EndFrame() = 0;

    /// The frame size in pixels.
    virtual int width() const noexcept = 0;
    virtual int height() const noexcept = 0;

    /// Copies the current frame's pixels (after EndFrame: the last frame) into `out`,
    /// resized to width() x height(). Returns false (leaving `out` alone) when the back end
    /// keeps no pixels (the null back end).
    virtual bool ReadPixels(PixelImage& out) = 0;

    /// Pumps the platform's events into `input` (interactive back ends only); positions
    /// are converted to screen pixels (origin bottom-left) by multiplying the back end's
    /// pixels with `toScreen`. Returns false when the user asked to close (the caller
    /// requests quit).
    virtual bool PumpInput(InputState& input, const Vector2& toScreen) {
        (void)input;
        (void)toScreen;
        return true;
    }
    /// Whether the back end shows frames to a user (the host paces such loops).
    virtual bool interactive() const noexcept { return false; }

    /// Frames ended so far.
    virtual long long frameNumber() const noexcept = 0;

    /// Writes a PNG of frame number `frameNumber` (1 = the first frame ended) to `path` when
    /// that frame ends. A failed write is logged as an error naming the file and kept in
    /// screenshotError(). Back ends without pixels record that as the error.
    virtual void SetScreenshot(long long frameNumber, std::string path) = 0;
    /// Whether the requested screenshot was written.
    virtual bool screenshotWritten() const noexcept = 0;
    /// Why the requested screenshot could not be written ("" when it was, or is not due yet).
    virtual std::string screenshotError() const = 0;
    /// Writes the last frame ended to the requested screenshot's path now (for a run that
    /// ends before the requested frame). False when no frame was drawn or the write failed
    /// (screenshotError() says why).
    virtual bool WriteScreenshotOfLastFrame() { return false; }

    /// Texture sampling. Nearest (the default) gives the same pixels on the software and
    /// GPU renderers, which tests and screenshots rely on; Linear looks better in a window
    /// that shows the screen smaller than its size. Back ends that draw nothing ignore it.
    virtual void SetTextureFiltering(TextureFiltering filtering) { (void)filtering; }

    /// Changes the frame size between frames (a window: its client area; the off-screen
    /// surface: a new surface). Returns false, changing nothing, where the back end cannot
    /// (none) or the size is refused.
    virtual bool Resize(int width, int height) {
        (void)width;
        (void)height;
        return false;
    }

    /// Keep a copy of every frame for ReadPixels after EndFrame. A window reads its frame
    /// back before presenting only when asked (it costs a GPU read per frame); the other
    /// back ends ignore it.
    virtual void SetKeepLastFrame(bool keep) { (void)keep; }
};

}  // namespace Engine
