#pragma once
// A UI graphic showing a whole texture (or its uvRect part), tinted by colour.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RawImage : public Graphic {
public:
    RawImage() = default;

    Texture2D* texture() const noexcept { return texture_.Get(); }
    void SetTexture(Texture2D* value) { texture_ = value; }
    /// The sampled part in normalised texture coordinates, origin bottom-left.
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    /// Sizes the RectTransform to the texture's pixel size scaled by uvRect.
    void SetNativeSize();

protected:
    void EmitQuads(DrawList& list, const UiDrawContext& context) override;

private:
    Ref<Texture2D> texture_;
};

}  // namespace Engine
