#pragma once
// The camera: the frame's background colour, its aspect ratio and the post-process hook.
//
// The main camera (Camera::main) is the first enabled camera in enable order; the
// renderer clears each frame with its background colour and, when components on its
// scene object implement PostProcessEffect, reads the finished frame back, passes it
// through them in component order (each one's destination is the next one's source) and
// shows the result.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/render/PixelImage.h"

namespace Engine {

/// Implemented by components on a camera's object that rework the finished frame.
/// `destination` arrives sized as `source` (contents unspecified); write every pixel,
/// e.g. with Graphics::Blit(source, destination, material).
class PostProcessEffect {
public:
    virtual ~PostProcessEffect() = default;
    virtual void OnRenderImage(const PixelImage& source, PixelImage& destination) = 0;
};

class Camera : public Behaviour {
public:
    Camera() = default;
    ~Camera() override;

    /// The first enabled camera of the current runtime, or null.
    static Camera* main();

    const Color& backgroundColor() const noexcept { return background_; }
    void SetBackgroundColor(const Color& color) { background_ = color; }

    /// Width / height: the screen's unless set explicitly (ResetAspect returns to that).
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() noexcept { aspect_ = 0.0f; }

    /// Orthographic projection flag and half height of the view in world units (the
    /// renderer draws screen-space quads only; these are kept for scripts that read them).
    bool orthographic() const noexcept { return orthographic_; }
    void SetOrthographic(bool value) noexcept { orthographic_ = value; }
    float orthographicSize() const noexcept { return orthographicSize_; }
    void SetOrthographicSize(float value) noexcept { orthographicSize_ = value; }

    /// The screen size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    /// Whether an active, enabled post-process component is on this camera's object.
    bool HasPostProcess() const;
    /// Runs the post-process components in order over `frame` (in place).
    void ApplyPostProcess(PixelImage& frame) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Color background_{0.19215687f, 0.3019608f, 0.4745098f, 1.0f};
    float aspect_ = 0.0f;  // 0: from the screen
    bool orthographic_ = true;
    float orthographicSize_ = 5.0f;
    bool registered_ = false;
};

}  // namespace Engine
