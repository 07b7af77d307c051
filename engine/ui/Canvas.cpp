/*
 * Fits root canvases over the screen and finds the outermost canvas by climbing the ancestors,
 * counting enabled canvases only. Scale and fitting both rest on that root query, so disabling a
 * canvas can turn one below it into a root. The sorting setters signal a structure change, and
 * enabling registers a canvas with the UiSystem before fitting it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {
Canvas* EnabledCanvasAbove(const Canvas& canvas) {
    // The climb starts at the parent, so a canvas never finds itself or another Canvas on its own
    // object.
    for (SceneObject* o = canvas.sceneObject()->ParentObject(); o; o = o->ParentObject())
        for (Canvas* c : o->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

void Canvas::SetSortingOrder(int value) noexcept {
    // Setting the same value again must not signal a change, or the shared walk would be rebuilt
    // for nothing.
    if (sortingOrder_ == value) return;
    sortingOrder_ = value;
    NoteSceneStructureChanged();  // the drawing order of the canvas walk
}

void Canvas::SetOverrideSorting(bool value) noexcept {
    if (overrideSorting_ == value) return;
    overrideSorting_ = value;
    NoteSceneStructureChanged();
}

bool Canvas::isRootCanvas() const {
    return EnabledCanvasAbove(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* up = EnabledCanvasAbove(*c)) c = up;
    return const_cast<Canvas*>(c);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    const RectTransform* rt = root->sceneObject()->rectTransform();
    if (rt == nullptr || !root->isRootCanvas()) return 1.0f;
    const float s = rt->localScale().x;
    return s > 0.0f ? s : 1.0f;
}

void Canvas::FitToScreen(float width, float height) {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = sceneObject()->rectTransform();
    if (rt == nullptr) return;
    float factor = 1.0f;
    if (const CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        factor = scaler->ComputeScaleFactor(Vector2(width, height));
    // The negated test also catches NaN, which `factor <= 0` would let through to the divisions
    // below.
    if (!(factor > 0.0f)) factor = 1.0f;
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(0, 0));
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // For 1920 x 1080 at factor 2 the rectangle is 960 x 540 units, centred at (960, 540) and
    // scaled by 2, so it covers the screen exactly.
    rt->SetSizeDelta(Vector2(width / factor, height / factor));
    rt->SetAnchoredPosition(Vector2(width * 0.5f, height * 0.5f));
    rt->SetLocalScale(Vector3(factor, factor, factor));
}

void Canvas::FitToCurrentScreen() {
    const DeviceProfile& device = Runtime::Current().device();
    FitToScreen(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight));
}

void Canvas::OnEnable() {
    if (Runtime* rt = Runtime::TryCurrent()) rt->Subsystem<UiSystem>().AddCanvas(this);
    FitToCurrentScreen();
}

void Canvas::OnDisable() {
    if (Runtime* rt = Runtime::TryCurrent())
        if (UiSystem* ui = rt->FindSubsystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace Engine
