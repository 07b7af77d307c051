// The headless back end: frames are counted, nothing is drawn or kept.
#include "engine/render/Backends.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
// Only the frame count advances here. ReadPixels returns false, which makes RenderSystem skip its
// post-process pass.
class NullBackend final : public RenderBackend {
public:
    NullBackend(int width, int height) : width_(width), height_(height) {}

    void BeginFrame(const Color&) override {}
    void Draw(const DrawList&) override {}
    void EndFrame() override {
        ++frames_;
        // The count goes up first, so a request for frame 3 fails on the third EndFrame. The
        // initial -1 matches no frame, since the count is at least 1 here.
        if (frames_ == screenshotFrame_) {
            error_ = "cannot write screenshot '" + screenshotPath_ + "': the headless back end keeps no pixels";
            Log::Error(error_);
        }
    }
    int width() const noexcept override { return width_; }
    int height() const noexcept override { return height_; }
    bool ReadPixels(PixelImage&) override { return false; }
    long long frameNumber() const noexcept override { return frames_; }
    // Clearing the error keeps an earlier request's failure from being reported for this one. A
    // frame number that has already ended matches nothing later.
    void SetScreenshot(long long frameNumber, std::string path) override {
        screenshotFrame_ = frameNumber;
        screenshotPath_ = std::move(path);
        error_.clear();
    }
    bool screenshotWritten() const noexcept override { return false; }
    std::string screenshotError() const override { return error_; }

private:
    int width_;
    int height_;
    long long frames_ = 0;
    long long screenshotFrame_ = -1;
    std::string screenshotPath_;
    std::string error_;
};
}  // namespace

// The size is only reported back through width() and height(); no pixel memory is allocated for
// it.
std::unique_ptr<RenderBackend> MakeNullBackend(int width, int height) {
    return std::make_unique<NullBackend>(width, height);
}

}  // namespace Engine
