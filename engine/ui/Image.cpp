/*
 * Builds one quad per image in two stages: aspect fitting narrows the drawn part of the rectangle,
 * then a linear fill cuts that part and the sampled source by the same fractions. The corners, the
 * source and the tint are then set on the quad, which goes to the draw list.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiQuad.h"

namespace Engine {

void Image::SetFillAmount(float value) {
    fillAmount_ = std::clamp(value, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    const Sprite* s = sprite_.Get();
    RectTransform* rt = rectTransform();
    if (s == nullptr || rt == nullptr) return;
    // With both anchors at one point the size delta is the whole size, not an addition to a
    // stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(s->rect().width, s->rect().height));
}

void Image::EmitQuads(DrawList& list, const UiDrawContext& context) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    DrawQuad quad;
    const Sprite* s = sprite_.Get();
    const Texture2D* texture = s ? s->texture().Get() : nullptr;
    if (texture != nullptr) {
        quad.image = QuadImageOf(*texture);
        quad.source = s->rect();
    }
    // The part of the rect drawn, as fractions (u0, v0) .. (u1, v1) of its corners.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (preserveAspect && s != nullptr && s->rect().width > 0 && s->rect().height > 0) {
        const Rect r = rt->rect();
        if (r.width > 0 && r.height > 0) {
            const float spriteAspect = s->rect().width / s->rect().height;
            const float rectAspect = r.width / r.height;
            const Vector2 pivot = rt->pivot();
            // The sprite is relatively wider, so the height shrinks and the pivot shares out the
            // spare room: aspect 2 in a square rect with pivot.y 0.5 gives h = 0.5 and the band
            // 0.25 to 0.75.
            if (spriteAspect > rectAspect) {
                const float h = rectAspect / spriteAspect;
                v0 = (1.0f - h) * pivot.y;
                v1 = v0 + h;
            } else {
                const float w = spriteAspect / rectAspect;
                u0 = (1.0f - w) * pivot.x;
                u1 = u0 + w;
            }
        }
    }
    // Filled: cut the drawn part and the sampled source alike.
    float su0 = 0, sv0 = 0, su1 = 1, sv1 = 1;  // source fractions, v from the bottom
    if (type == Type::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical)) {
        // An empty fill adds no quad at all.
        if (fillAmount_ <= 0.0f) return;
        const bool fromEnd = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            if (fromEnd) su0 = 1.0f - fillAmount_;
            else su1 = fillAmount_;
        } else {
            if (fromEnd) sv0 = 1.0f - fillAmount_;
            else sv1 = fillAmount_;
        }
    }
    const float du = u1 - u0, dv = v1 - v0;
    SetQuadCorners(quad, rt->GetWorldCorners(), u0 + su0 * du, v0 + sv0 * dv, u0 + su1 * du, v0 + sv1 * dv);
    if (texture != nullptr) {
        const Rect src = quad.source;
        // The source is measured from the top while the fractions run from the bottom, hence 1 -
        // sv1: a quarter filled from the bottom of a 100 pixel sprite samples 25 rows starting at
        // row 75.
        quad.source = Rect(src.x + su0 * src.width, src.y + (1.0f - sv1) * src.height, (su1 - su0) * src.width,
                           (sv1 - sv0) * src.height);
    }
    quad.tint = TintOf(color(), context);
    list.Add(quad);
}

}  // namespace Engine
