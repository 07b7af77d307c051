/*
 * Turns a label's string and layout fields into a bitmap and draws that bitmap as one quad.
 * Settings gathers everything the renderer needs into one value, which measuring, link lookup and
 * drawing all pass to TextRenderer. EmitQuads keeps the last image together with the settings and
 * renderer generation it was made from, and asks for a new one only when one of those differs.
 * GetLinkText works on the markup string alone and renders nothing.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiQuad.h"

namespace Engine {

namespace {
/// Screen pixels per UI unit along the rect's width (rotation and scale included).
float PixelsPerUnit(const RectTransform& rt) {
    const auto c = rt.GetWorldCorners();
    const float width = rt.rect().width;
    // Guards the division below: a rect without width falls back to one pixel per unit.
    if (width <= 0.0f) return 1.0f;
    // Corners 0 and 3 are the ends of the bottom edge, so this length holds under rotation. A rect
    // 200 units wide whose bottom edge spans 300 pixels gives 1.5.
    const float dx = c[3].x - c[0].x, dy = c[3].y - c[0].y;
    const float ppu = std::sqrt(dx * dx + dy * dy) / width;
    return ppu > 0.0f ? ppu : 1.0f;
}

/// Whether the renderer would make the same bitmap: every setting equal exactly (colours
/// and vectors compare with a tolerance elsewhere, which a slow fade would stay inside).
bool SameBitmap(const TextSettings& a, const TextSettings& b) {
    // A setting that affects the bitmap but is missing here would leave the label drawing its old
    // image after a change.
    return a.text == b.text && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.alignment == b.alignment && a.wrap == b.wrap &&
           a.richText == b.richText && a.lineSpacing == b.lineSpacing && a.rectSize.x == b.rectSize.x &&
           a.rectSize.y == b.rectSize.y && a.pixelsPerUnit == b.pixelsPerUnit;
}

/// Removes every <...> tag of the rich-text markup.
std::string StripTags(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            // A '<' with no '>' after it is ordinary text and is kept, so "a < b" comes back
            // unchanged.
            const std::size_t close = s.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}
}  // namespace

Text::Text() {
    SetColor(Color(0.196f, 0.196f, 0.196f, 1.0f));
}

TextSettings Text::Settings(float pixelsPerUnit) const {
    TextSettings s;
    s.text = text_;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.color = color();
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.richText = supportRichText;
    s.lineSpacing = lineSpacing;
    // Without a RectTransform, rectSize keeps its default.
    if (const RectTransform* rt = rectTransform()) {
        const Rect r = rt->rect();
        s.rectSize = Vector2(r.width, r.height);
    }
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

float Text::preferredWidth() const {
    return TextRenderer::Measure(Settings()).x;
}

float Text::preferredHeight() const {
    return TextRenderer::Measure(Settings()).y;
}

std::string Text::GetLinkAt(const Vector2& screenPoint) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || text_.empty()) return "";
    const RectHit hit = HitRect(*rt, screenPoint);
    if (!hit.inside) return "";
    const Rect r = rt->rect();
    // Uses the same scale as EmitQuads, so the links are looked up in the layout that is drawn.
    const TextImage image = TextRenderer::Render(Settings(PixelsPerUnit(*rt)));
    // The hit's fractions become UI units of the rect: uv (0.5, 0.25) in a 200 by 40 rect asks for
    // (100, 10).
    return image.LinkAt(Vector2(hit.uv.x * r.width, hit.uv.y * r.height));
}

std::string Text::GetLinkText(const std::string& id) const {
    // Finds <link="id"> or <link=id> and returns what lies before the matching </link>.
    const std::string forms[] = {"<link=\"" + id + "\">", "<link=" + id + ">"};
    // The quoted form is searched through the whole text first, so it wins even over an unquoted
    // link with the same id that stands earlier.
    for (const std::string& open : forms) {
        const std::size_t start = text_.find(open);
        if (start == std::string::npos) continue;
        const std::size_t body = start + open.size();
        const std::size_t end = text_.find("</link>", body);
        // A link that is never closed runs to the end of the text.
        return StripTags(text_.substr(body, end == std::string::npos ? std::string::npos : end - body));
    }
    return "";
}

void Text::EmitQuads(DrawList& list, const UiDrawContext& context) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || text_.empty()) return;
    TextSettings settings = Settings(PixelsPerUnit(*rt));
    // Read before rendering: if the generation moves on meanwhile, the stored value is already old
    // and the next frame renders again.
    const std::uint64_t generation = TextRenderer::Generation();
    if (!lastImage_.image || generation != lastGeneration_ || !SameBitmap(settings, lastSettings_)) {
        lastImage_ = TextRenderer::Render(settings);
        // Moved only after Render has used it; settings must not be read past this point.
        lastSettings_ = std::move(settings);
        lastGeneration_ = generation;
    }
    const TextImage& image = lastImage_;
    if (!image.image || image.image->width <= 0 || image.image->height <= 0) return;
    DrawQuad quad;
    quad.image.id = image.imageId;
    quad.image.width = image.image->width;
    quad.image.height = image.image->height;
    quad.image.pixels = image.image->rgba.data();
    quad.source = Rect(0, 0, static_cast<float>(image.image->width), static_cast<float>(image.image->height));
    SetQuadCorners(quad, rt->GetWorldCorners(), 0, 0, 1, 1);
    // The bitmap carries the text colour already; the tint adds the canvas groups' alpha.
    quad.tint = Color(1, 1, 1, context.groupAlpha);
    list.Add(quad);
}

}  // namespace Engine
