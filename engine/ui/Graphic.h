#pragma once
// Base of every drawable UI element (image, raw image, text label): a colour, a
// ray-cast target flag, an optional material, and the quads it contributes to the
// frame's draw list. A graphic draws and is hit-tested only inside a Canvas.
//
// Geometry: a canvas renders in screen space, so a graphic's RectTransform world
// corners are screen pixels (origin bottom-left) and are used as they are.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Material;
class RectTransform;
class Canvas;
struct DrawList;

/// What a graphic needs to know to emit its quads.
struct UiDrawContext {
    /// The product of the canvas groups above the graphic (1 when none).
    float groupAlpha = 1.0f;
    /// The root canvas's scale factor (UI units -> screen pixels); text rasterises at it.
    float scaleFactor = 1.0f;
};

class Graphic : public Behaviour {
public:
    ~Graphic() override;

    const Color& color() const noexcept { return color_; }
    virtual void SetColor(const Color& value) { color_ = value; }
    bool raycastTarget() const noexcept { return raycastTarget_; }
    void SetRaycastTarget(bool value) noexcept { raycastTarget_ = value; }
    /// Null means the default material.
    std::shared_ptr<Material> material() const { return material_; }
    /// Setting null restores the default material.
    void SetMaterial(std::shared_ptr<Material> value) { material_ = std::move(value); }

    /// This graphic's RectTransform (null on a non-UI object).
    RectTransform* rectTransform() const;
    /// The nearest Canvas on this object or an ancestor (null when none).
    Canvas* canvas() const;

    /// Whether `screenPoint` (pixels, origin bottom-left) lies inside this graphic's
    /// rectangle, rotation and scale included. Ignores raycastTarget and activity.
    virtual bool ContainsScreenPoint(const Vector2& screenPoint) const;

    /// Appends this graphic's quads (the UI draw pass calls this in hierarchy order).
    void Emit(DrawList& list, const UiDrawContext& context) { EmitQuads(list, context); }

protected:
    Graphic() = default;
    /// Emits the graphic's quads in screen pixels; the tint is color x groupAlpha.
    virtual void EmitQuads(DrawList& list, const UiDrawContext& context) = 0;

private:
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
};

}  // namespace Engine
