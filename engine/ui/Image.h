#pragma once
// A UI image: a sprite (a rectangle of an atlas texture) stretched over the RectTransform,
// tinted by colour; without a sprite it draws a solid rectangle of the colour.
//
// Type Filled with a horizontal or vertical fill method draws the first `fillAmount`
// (0..1) of the image from `fillOrigin` (0: left/bottom, 1: right/top); radial fill
// methods draw the whole image; Sliced and Tiled draw as Simple. preserveAspect fits the
// sprite's aspect inside the rect.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Image() = default;

    Sprite* sprite() const noexcept { return sprite_.Get(); }
    void SetSprite(Sprite* value) { sprite_ = value; }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    float fillAmount() const noexcept { return fillAmount_; }
    /// Kept within 0..1.
    void SetFillAmount(float value);

    /// Sizes the RectTransform to the sprite's pixel size (nothing without a sprite).
    void SetNativeSize();

protected:
    void EmitQuads(DrawList& list, const UiDrawContext& context) override;

private:
    Ref<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace Engine
