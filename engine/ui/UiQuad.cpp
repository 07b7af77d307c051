/*
 * Turns a texture into a draw-quad image, places part of a UI rectangle on screen, and scales a
 * colour's alpha by the groups' alpha.
 */
#include "engine/ui/UiQuad.h"

#include "engine/assets/Asset.h"

namespace Engine {

QuadImage QuadImageOf(const Texture2D& texture) {
    QuadImage image;
    // Going through 32 unsigned bits, a negative id such as -2 becomes 4294967294 instead of
    // sign-extending.
    image.id = static_cast<std::uint64_t>(static_cast<std::uint32_t>(texture.GetInstanceID()));
    image.width = texture.width();
    image.height = texture.height();
    image.pixels = texture.pixels().empty() ? nullptr : texture.pixels().data();
    return image;
}

void SetQuadCorners(DrawQuad& quad, const std::array<Vector3, 4>& c, float u0, float v0, float u1, float v1) {
    auto at = [&](float u, float v) {
        // c[2] is never read: the three other corners define a parallelogram.
        return Vector2(c[0].x + u * (c[3].x - c[0].x) + v * (c[1].x - c[0].x),
                       c[0].y + u * (c[3].y - c[0].y) + v * (c[1].y - c[0].y));
    };
    quad.corners[0] = at(u0, v0);
    quad.corners[1] = at(u0, v1);
    quad.corners[2] = at(u1, v1);
    quad.corners[3] = at(u1, v0);
}

Color TintOf(const Color& color, const UiDrawContext& context) {
    return Color(color.r, color.g, color.b, color.a * context.groupAlpha);
}

}  // namespace Engine
