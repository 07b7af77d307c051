#pragma once
// Text layout and rasterisation: turns a label's settings into a rect-sized RGBA bitmap
// (text placed by alignment, wrapped, coloured) plus the boxes of its links.
//
// Fonts: a Latin font (DejaVu Sans) with per-glyph fallback to a CJK font (WenQuanYi
// Micro Hei), so Chinese and mixed strings render. The paths live in one place and may be
// overridden (SetFontPaths). A font that cannot be opened is reported once on the error
// log, naming the file; text then draws nothing.
//
// Rich text (richText = true): <color=#rrggbb>, <color=#rrggbbaa>, <color=name>,
// <size=N>, <b>, <i>, <link="id"> (or <link=id>), each closed by its </...>; tags nest.
// A tag that is unknown or malformed is shown as plain text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/PixelImage.h"

namespace Engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextSettings {
    std::string text;          // UTF-8
    int fontSize = 14;         // in UI units
    FontStyle fontStyle = FontStyle::Normal;
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // wrap at the rect's width (else overflow)
    bool richText = false;     // <color=#rrggbb[aa]|name>, <size=N>, <b>, <i>, <link="id">
    float lineSpacing = 1.0f;
    Vector2 rectSize;          // the label's rect in UI units
    float pixelsPerUnit = 1.0f;// canvas scale factor: the bitmap is rasterised at this scale
};

struct TextLink {
    std::string id;
    /// One box per line the link spans; rect-local UI units, origin at the rect's bottom-left.
    std::vector<Rect> boxes;
    /// The link's visible text (UTF-8), as link click handlers report it.
    std::string text;
};

struct TextImage {
    std::shared_ptr<const PixelImage> image; // rect-sized bitmap (rectSize * pixelsPerUnit), text
                                             // already placed by alignment, coloured (tint white)
    std::uint64_t imageId = 0;               // from NewImageId(), new per content
    std::vector<TextLink> links;
    Vector2 preferredSize;                   // unwrapped text extent in UI units
    /// The id of the link whose box holds `localPoint` (rect-local UI units, origin bottom-left), or "".
    std::string LinkAt(const Vector2& localPoint) const;
};

class TextRenderer {   // thread: main only; caches the last results by settings
public:
    static TextImage Render(const TextSettings& settings);
    static Vector2 Measure(const TextSettings& settings);   // preferred size in UI units

    /// The Latin font and the CJK fallback font. Replaces the defaults (DejaVu Sans and
    /// WenQuanYi Micro Hei); closes the open fonts and clears the cache.
    static void SetFontPaths(const std::string& latinFont, const std::string& fallbackFont);
    /// Restores the default font paths.
    static void ResetFontPaths();
    static std::string LatinFontPath();
    static std::string FallbackFontPath();
    /// Drops the cached results (fonts stay open).
    static void ClearCache();
    /// Moves on whenever results made before may no longer be what Render makes (the fonts
    /// changed, the cache was cleared): a label keeping its own last result checks it.
    static std::uint64_t Generation();

    /// The cache of results keeps at most this many bytes of bitmaps (the least recently
    /// used results go first; a single larger bitmap is kept alone).
    static constexpr std::size_t kMaxCachedBytes = std::size_t{4} << 20;
    /// Bytes of bitmaps in the cache now.
    static std::size_t CachedBytes();
};

}  // namespace Engine
