#pragma once
// The per-runtime renderer (Runtime::Subsystem<RenderSystem>()): collects the frame's
// quads from the registered draw sources and draws them through the current back end.
//
// In the Render frame phase it clears the draw list, calls the sources in ascending order
// (the UI layer uses 0, overlays such as the log viewer 1000; equal orders run in the order
// added), clears the frame with the main camera's background colour, draws the list and,
// when the camera's object has post-process components, reads the frame back, runs them in
// order and draws their result as the frame. The screen size is the device profile's.
// Without a back end (a headless run) no draw list is built: the sources do not run and
// the frame is only counted.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderBackend.h"

namespace Engine {

class Runtime;
class Camera;

class RenderSystem {
public:
    explicit RenderSystem(Runtime& runtime);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// Adds a source of quads; returns its id for RemoveDrawSource.
    int AddDrawSource(int order, std::function<void(DrawList&)> source);
    void RemoveDrawSource(int id);

    /// Replaces the back end (null: none). The back end's input pump, if any, runs in the
    /// Input frame phase.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const noexcept { return backend_.get(); }

    /// Builds and draws one frame now (what the Render phase hook calls).
    void RenderFrame();
    /// The draw list of the last frame (for tests and diagnostics).
    const DrawList& lastDrawList() const noexcept { return list_; }
    /// Frames drawn since the system was made.
    long long frameCount() const noexcept { return frames_; }

    /// Enabled cameras register here (Camera does this itself); the first is the main one.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    Camera* mainCamera() const;

private:
    struct Source {
        int id;
        int order;
        std::function<void(DrawList&)> fn;
    };
    Runtime& runtime_;
    std::vector<Source> sources_;
    std::vector<Source> running_;  // this frame's copy of sources_
    int nextSource_ = 1;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<Ref<Camera>> cameras_;
    DrawList list_;
    PixelImage frame_;  // read-back buffer of the post-process path
    DrawList effectList_;
    long long frames_ = 0;
    int renderHook_ = 0;
    int inputHook_ = 0;
};

}  // namespace Engine
