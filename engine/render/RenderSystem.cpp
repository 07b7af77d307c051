/*
 * Ties drawing and input to the runtime's frame phases through two hooks that live as long as the
 * system. Each frame with a back end gathers quads in device screen pixels from the sorted
 * sources, scales them to the back end's pixels and draws them between BeginFrame and EndFrame,
 * with an optional read-back pass for post-processing. Pointer positions take the opposite scaling
 * on their way in. Cameras are held as weak entries that may expire, so lookups skip the dead
 * ones.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Camera.h"

namespace Engine {

RenderSystem::RenderSystem(Runtime& runtime) : runtime_(runtime) {
    inputHook_ = runtime_.AddFrameHook(FramePhase::Input, [this] {
        if (!backend_) return;
        const DeviceProfile& device = runtime_.device();
        Vector2 toScreen{1.0f, 1.0f};
        // The inverse of the scaling in RenderFrame: a 1080x1920 screen shown in a 540x960 window
        // gives {2, 2}. An empty size on either side keeps 1:1 and avoids dividing by zero.
        if (device.screenWidth > 0 && device.screenHeight > 0 && backend_->width() > 0 && backend_->height() > 0)
            toScreen = {static_cast<float>(device.screenWidth) / backend_->width(),
                        static_cast<float>(device.screenHeight) / backend_->height()};
        if (!backend_->PumpInput(runtime_.input(), toScreen)) runtime_.RequestQuit();
    });
    renderHook_ = runtime_.AddFrameHook(FramePhase::Render, [this] { RenderFrame(); });
}

// Both hooks capture this, so they must not outlive the system.
RenderSystem::~RenderSystem() {
    runtime_.RemoveFrameHook(inputHook_);
    runtime_.RemoveFrameHook(renderHook_);
}

int RenderSystem::AddDrawSource(int order, std::function<void(DrawList&)> source) {
    const int id = nextSource_++;
    // Keep the list sorted by order; equal orders stay in the order added.
    auto at = std::upper_bound(sources_.begin(), sources_.end(), order,
                               [](int o, const Source& s) { return o < s.order; });
    sources_.insert(at, Source{id, order, std::move(source)});
    return id;
}

void RenderSystem::RemoveDrawSource(int id) {
    std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }

// Removing first prevents duplicates; adding a registered camera again moves it to the back, which
// can change the main camera.
void RenderSystem::AddCamera(Camera* camera) {
    RemoveCamera(camera);
    cameras_.emplace_back(camera);
}

void RenderSystem::RemoveCamera(Camera* camera) {
    // Also prunes entries whose camera no longer exists.
    std::erase_if(cameras_, [camera](const Ref<Camera>& c) { return c.Get() == nullptr || c.Get() == camera; });
}

Camera* RenderSystem::mainCamera() const {
    for (const Ref<Camera>& c : cameras_)
        if (Camera* camera = c.Get()) return camera;
    return nullptr;
}

namespace {
/// Maps the quads from screen pixels to the back end's pixels when the two differ (a
/// desktop window smaller than the phone screen it shows).
void ScaleToBackend(DrawList& list, float sx, float sy) {
    // Only corners are scaled; source rectangles stay in image pixels. With sx 0.5, a corner at x
    // 200 lands at 100.
    for (DrawQuad& quad : list.quads)
        for (Vector2& corner : quad.corners) corner = {corner.x * sx, corner.y * sy};
}
}  // namespace

void RenderSystem::RenderFrame() {
    list_.Clear();
    if (!backend_) {
        ++frames_;  // nobody would see the quads (nor the labels rasterised for them)
        return;
    }
    // Copy first: a source may add or remove sources while it runs. The copy's storage is
    // kept from frame to frame.
    running_ = sources_;
    // A source removed during this loop still runs this frame, and one added waits for the next.
    for (const Source& source : running_) {
        if (!source.fn) continue;
        // A failing source keeps the quads it had already added, and the later sources still run.
        try {
            source.fn(list_);
        } catch (const std::exception& e) {
            Log::Error(std::string("draw source failed: ") + e.what());
        }
    }
    running_.clear();
    ++frames_;

    const DeviceProfile& device = runtime_.device();
    if (device.screenWidth > 0 && device.screenHeight > 0 &&
        (device.screenWidth != backend_->width() || device.screenHeight != backend_->height()))
        ScaleToBackend(list_, static_cast<float>(backend_->width()) / device.screenWidth,
                       static_cast<float>(backend_->height()) / device.screenHeight);

    Camera* camera = mainCamera();
    const Color clear = camera ? camera->backgroundColor() : Color::black;
    backend_->BeginFrame(clear);
    backend_->Draw(list_);
    // Read before EndFrame, while the frame is still open. If no pixels come back, the unprocessed
    // frame is shown.
    if (camera && camera->HasPostProcess() && backend_->ReadPixels(frame_)) {
        try {
            camera->ApplyPostProcess(frame_);
        } catch (const std::exception& e) {
            Log::Error(std::string("post-process failed: ") + e.what());
        }
        // Show the processed image in place of the frame.
        DrawQuad quad;
        // SdlBackend caches uploads by id, so the changed pixels need a fresh id each frame. The
        // quad only points into frame_, which must stay untouched until Draw returns.
        quad.image = QuadImage{NewImageId(), frame_.width, frame_.height, frame_.rgba.data()};
        quad.source = Rect(0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
        const float w = static_cast<float>(backend_->width());
        const float h = static_cast<float>(backend_->height());
        // Corners run bottom-left, top-left, top-right, bottom-right, with y pointing up.
        quad.corners[0] = {0, 0};
        quad.corners[1] = {0, h};
        quad.corners[2] = {w, h};
        quad.corners[3] = {w, 0};
        effectList_.Clear();
        effectList_.Add(quad);
        backend_->BeginFrame(clear);
        backend_->Draw(effectList_);
    }
    backend_->EndFrame();
}

}  // namespace Engine
