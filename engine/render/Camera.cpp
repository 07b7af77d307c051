/*
 * Looks up the current Runtime on each query about the main camera or the screen, and falls back
 * to null, 0 or an aspect of 1 when there is none. Enabling adds the camera to the RenderSystem
 * and disabling removes it, with registered_ pairing the two. The post-process methods search the
 * scene object for effects on every call, so no list of them has to be kept up to date.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

Camera::~Camera() = default;

Camera* Camera::main() {
    Runtime* runtime = Runtime::TryCurrent();
    if (runtime == nullptr) return nullptr;
    const RenderSystem* render = runtime->FindSubsystem<RenderSystem>();
    return render ? render->mainCamera() : nullptr;
}

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    const int h = pixelHeight();
    // A 1920x1080 screen gives about 1.78; a zero height gives 1 instead of a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

int Camera::pixelWidth() const {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? runtime->device().screenWidth : 0;
}

int Camera::pixelHeight() const {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? runtime->device().screenHeight : 0;
}

namespace {
// An effect that is not a Behaviour has no enabled state to ask for, so it counts as live.
bool EffectLive(PostProcessEffect* effect) {
    auto* behaviour = dynamic_cast<Behaviour*>(effect);
    return behaviour == nullptr || behaviour->isActiveAndEnabled();
}
}  // namespace

bool Camera::HasPostProcess() const {
    for (PostProcessEffect* effect : GetComponents<PostProcessEffect>())
        if (EffectLive(effect)) return true;
    return false;
}

void Camera::ApplyPostProcess(PixelImage& frame) const {
    PixelImage destination;
    for (PostProcessEffect* effect : GetComponents<PostProcessEffect>()) {
        if (!EffectLive(effect)) continue;
        destination = PixelImage(frame.width, frame.height);
        effect->OnRenderImage(frame, destination);
        if (destination.width != frame.width || destination.height != frame.height ||
            destination.rgba.size() != frame.rgba.size()) {
            // A misbehaving effect resized its output: keep the frame as it was.
            Log::Warning("post-process effect on camera '" + name() + "' changed the image size; ignored");
            continue;
        }
        // Makes this output the next effect's source without copying pixels.
        std::swap(frame, destination);
    }
}

void Camera::OnEnable() {
    Runtime::Current().Subsystem<RenderSystem>().AddCamera(this);
    registered_ = true;
}

void Camera::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    // The runtime or its render system may already be gone at shutdown; then there is no list to
    // leave.
    if (Runtime* runtime = Runtime::TryCurrent())
        if (RenderSystem* render = runtime->FindSubsystem<RenderSystem>()) render->RemoveCamera(this);
}

}  // namespace Engine
