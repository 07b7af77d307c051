/*
 * Measures the frame rate over short stretches of real time and draws it as a text quad through
 * the render system. Update counts frames and refreshes f_Fps; independently, the renderer calls
 * EmitQuads through a draw source that exists while the component is enabled. The two meet in
 * f_Fps, which Label turns into text. drawSource_ records the registration, with 0 meaning none,
 * and frameImage_ keeps the pixels alive for the renderer.
 */
#include "screen/FPS.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextRenderer.h"

namespace {

// The label's rectangle, from the screen's top-left corner (pixels).
constexpr float kLeft = 100.0f;
constexpr float kTop = 5.0f;
constexpr float kWidth = 125.0f;
constexpr float kHeight = 40.0f;

}  // namespace

FPS::~FPS() { StopDrawing(); }

void FPS::Start() {
    f_LastInterval = Engine::Time::realtimeSinceStartup();
    i_Frames = 0;
    style.textColor = Engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    style.fontSize = 40;
}

void FPS::Update() {
    ++i_Frames;
    const float now = Engine::Time::realtimeSinceStartup();
    // The second test matters when f_UpdateInterval is 0 or negative: it keeps the divisor below
    // above zero.
    if (now <= f_LastInterval + f_UpdateInterval || now <= f_LastInterval) return;
    // For example, 30 frames over 0.5 s give 60.
    f_Fps = static_cast<float>(i_Frames) / (now - f_LastInterval);
    i_Frames = 0;
    f_LastInterval = now;
}

std::string FPS::Label() const {
    // Halves round away from zero, so 59.5 shows as 60.
    return "FPS:" + std::to_string(static_cast<long long>(std::llround(static_cast<double>(f_Fps))));
}

void FPS::OnEnable() {
    // A repeated enable must not register a second source, since just one id is remembered for
    // removal.
    if (drawSource_ != 0) return;
    // The callback holds a bare this, so the source has to be removed before the object dies; both
    // OnDisable and the destructor see to that.
    drawSource_ = Engine::Runtime::Current().Subsystem<Engine::RenderSystem>().AddDrawSource(
        kDrawOrder, [this](Engine::DrawList& list) { EmitQuads(list); });
}

void FPS::OnDisable() { StopDrawing(); }

void FPS::StopDrawing() {
    if (drawSource_ == 0) return;
    // The destructor can get here when the runtime or the renderer no longer exists; then only the
    // id is cleared.
    if (Engine::Runtime* runtime = Engine::Runtime::TryCurrent())
        if (auto* renderer = runtime->FindSubsystem<Engine::RenderSystem>()) renderer->RemoveDrawSource(drawSource_);
    drawSource_ = 0;
}

void FPS::EmitQuads(Engine::DrawList& list) {
    // Releases the previous call's pixels, which earlier quads pointed into.
    frameImage_.reset();
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    // The font size is 0 until Start has set the style, so nothing is drawn before that.
    if (runtime == nullptr || style.fontSize <= 0) return;
    Engine::TextSettings settings;
    settings.text = Label();
    settings.fontSize = style.fontSize;
    settings.color = style.textColor;
    settings.wrap = false;
    settings.alignment = Engine::TextAnchor::UpperLeft;
    settings.rectSize = {kWidth, kHeight};
    Engine::TextImage text = Engine::TextRenderer::Render(settings);
    if (!text.image || text.image->width <= 0 || text.image->height <= 0) return;
    const float screenHeight = static_cast<float>(runtime->device().screenHeight);
    const float w = static_cast<float>(text.image->width);
    const float h = static_cast<float>(text.image->height);
    // Quad y grows upwards, so the top margin is subtracted: on a 1080-pixel-high screen the top
    // edge is at 1075, and a 40-pixel-high image ends at 1035.
    const float top = screenHeight - kTop;
    Engine::DrawQuad quad;
    quad.image = {text.imageId, text.image->width, text.image->height, text.image->rgba.data()};
    quad.source = Engine::Rect(0.0f, 0.0f, w, h);
    quad.corners[0] = {kLeft, top - h};
    quad.corners[1] = {kLeft, top};
    quad.corners[2] = {kLeft + w, top};
    quad.corners[3] = {kLeft + w, top - h};
    list.Add(quad);
    // The quad holds a raw pointer to these pixels. Moving the shared pointer keeps the image at
    // the same address, so that pointer stays good after this function returns.
    frameImage_ = std::move(text.image);
}
