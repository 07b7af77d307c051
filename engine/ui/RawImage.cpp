/*
 * Draws a texture, or the part chosen by uvRect, as one quad over the full rectangle. Without a
 * texture the quad is still added, carrying only the tint.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/RectTransform.h"
#include "engine/ui/UiQuad.h"

namespace Engine {

void RawImage::SetNativeSize() {
    const Texture2D* t = texture_.Get();
    RectTransform* rt = rectTransform();
    if (t == nullptr || rt == nullptr) return;
    // Joins the anchors so that the size delta alone gives the size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(t->width() * uvRect.width, t->height() * uvRect.height));
}

void RawImage::EmitQuads(DrawList& list, const UiDrawContext& context) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    DrawQuad quad;
    if (const Texture2D* t = texture_.Get()) {
        quad.image = QuadImageOf(*t);
        // For a 100 pixel high texture, uvRect y 0.5 and height 0.5 give source y 0 and height 50,
        // the upper half.
        const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
        // uvRect is bottom-left based; the source rectangle is top-left based.
        quad.source = Rect(uvRect.x * w, (1.0f - uvRect.y - uvRect.height) * h, uvRect.width * w, uvRect.height * h);
    }
    SetQuadCorners(quad, rt->GetWorldCorners(), 0, 0, 1, 1);
    quad.tint = TintOf(color(), context);
    list.Add(quad);
}

}  // namespace Engine
