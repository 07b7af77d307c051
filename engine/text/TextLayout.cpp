/*
 * Breaks styled characters into lines and places them in whole pixels. LayOutText first turns the
 * characters into glyphs with a font and an advance, noting where paragraphs end, then walks each
 * paragraph and passes glyph ranges to AddLine, which groups them into runs and measures the line.
 * A last pass stacks the lines and turns each baseline from line-relative to block-relative.
 * FontLibrary supplies faces, widths and metrics throughout, so the caller must keep access to it
 * exclusive if it is shared.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/Utf8.h"

namespace Engine {

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Scripts written without spaces between words: a line may break before or after any of
// their characters.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||   // radicals
           (c >= 0x3000 && c <= 0x303F) ||   // CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x30FF) ||   // kana
           (c >= 0x3100 && c <= 0x31FF) ||   // bopomofo, kana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||   // extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);   // supplementary ideographs
}

// One kept character. c stays as typed, so a tab is still a tab here though it is measured and
// drawn as a space; style indexes StyledText::styles.
struct Glyph {
    char32_t c;
    int style;
    FontKey font;
    int advance;
};

// Appends the glyphs [begin, end) as one line. An empty range is valid and gives a line without
// runs, whose height comes from emptyStyle.
void AddLine(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end, int emptyStyle,
             const StyledText& text, float pixelsPerUnit, FontLibrary& fonts, TextLayout& out) {
    LayoutLine line;
    int ascent = 0;
    int descent = 0;
    int skip = 0;
    auto takeMetrics = [&](const FontKey& key) {
        const LineMetrics m = fonts.Metrics(key.pixelSize, key.bold, key.italic);
        ascent = std::max(ascent, m.ascent);
        descent = std::max(descent, m.descent);
        skip = std::max(skip, m.lineSkip);
    };
    for (std::size_t i = begin; i < end;) {
        const Glyph& first = glyphs[i];
        const TextStyle& style = text.styles[static_cast<std::size_t>(first.style)];
        LayoutRun run;
        run.font = first.font;
        run.color = style.color;
        run.link = style.link;
        std::size_t j = i;
        for (; j < end; ++j) {
            const Glyph& g = glyphs[j];
            const TextStyle& s = text.styles[static_cast<std::size_t>(g.style)];
            // Compares what drawing and link boxes depend on, not the style index, so neighbours
            // with different indices but the same font, colour and link share a run.
            if (g.font.face != run.font.face || g.font.pixelSize != run.font.pixelSize || g.font.bold != run.font.bold ||
                g.font.italic != run.font.italic || s.link != run.link || !(s.color == run.color))
                break;
            AppendUtf8(run.utf8, g.c == U'\t' ? U' ' : g.c);
        }
        run.x = line.width;
        // The run is measured as a whole string, whereas wrapping adds up advances measured one
        // character at a time.
        run.width = fonts.MeasureRun(run.font, run.utf8);
        line.width += run.width;
        takeMetrics(run.font);
        line.runs.push_back(std::move(run));
        i = j;
    }
    // Without this a blank line would have no height and the following text would move up over it.
    if (line.runs.empty()) {
        const TextStyle& style = text.styles[static_cast<std::size_t>(emptyStyle)];
        takeMetrics({0, PixelSizeFor(style.size, pixelsPerUnit), style.bold, style.italic});
    }
    line.height = std::max(skip, ascent + descent);
    line.baseline = ascent;  // relative for now; placed by the caller
    out.lines.push_back(std::move(line));
}

}  // namespace

int PixelSizeFor(float size, float pixelsPerUnit) {
    const float px = std::round(size * pixelsPerUnit);
    // The negated test also catches NaN, which would otherwise reach the integer cast. For example
    // 14 units at 1.25 pixels per unit is 17.5 and rounds to 18.
    if (!(px >= 1.0f)) return 1;
    return px > 512.0f ? 512 : static_cast<int>(px);
}

TextLayout LayOutText(const StyledText& text, float pixelsPerUnit, float wrapWidth, float lineSpacing,
                      FontLibrary& fonts) {
    TextLayout out;
    if (text.chars.empty() || text.styles.empty()) return out;
    // The parser registers the base style first, so front() is the label's own style even when the
    // text opens with a tag.
    const TextStyle& base = text.styles.front();
    if (!fonts.Available(PixelSizeFor(base.size, pixelsPerUnit), base.bold, base.italic)) return out;

    // Characters with their fonts and advances; '\n' ends a paragraph, other control
    // characters are dropped.
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.chars.size());
    // These index glyphs, not characters, because newlines and dropped characters have no glyph:
    // "ab\n\ncd" gives 2, 2, 4, and the repeated 2 is the blank line.
    std::vector<std::size_t> paragraphEnds;  // glyph index where each paragraph ends
    std::vector<int> paragraphStyles;        // style for an empty paragraph's height
    int lastStyle = text.styleOf.front();
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        const char32_t c = text.chars[i];
        const int styleIndex = text.styleOf[i];
        lastStyle = styleIndex;
        if (c == U'\n') {
            paragraphEnds.push_back(glyphs.size());
            paragraphStyles.push_back(styleIndex);
            continue;
        }
        // Carriage returns go here too, so "\r\n" breaks a line just as "\n" does.
        if (c < 0x20 && c != U'\t') continue;
        const TextStyle& style = text.styles[static_cast<std::size_t>(styleIndex)];
        FontKey key{0, PixelSizeFor(style.size, pixelsPerUnit), style.bold, style.italic};
        key.face = fonts.FaceFor(c, key.pixelSize, key.bold, key.italic);
        if (key.face < 0) continue;
        std::string one;
        AppendUtf8(one, c == U'\t' ? U' ' : c);
        glyphs.push_back({c, styleIndex, key, fonts.MeasureRun(key, one)});
    }
    // Closes the last paragraph, which has no newline of its own; text ending in '\n' therefore
    // gets a blank last line.
    paragraphEnds.push_back(glyphs.size());
    paragraphStyles.push_back(lastStyle);

    const bool wrap = wrapWidth > 0.0f;
    std::size_t paragraphBegin = 0;
    for (std::size_t p = 0; p < paragraphEnds.size(); ++p) {
        const std::size_t end = paragraphEnds[p];
        const int emptyStyle = paragraphStyles[p];
        std::size_t lineBegin = paragraphBegin;
        std::size_t breakAt = 0;  // > lineBegin when a break is allowed there
        float x = 0.0f;
        for (std::size_t i = paragraphBegin; i < end; ++i) {
            const char32_t c = glyphs[i].c;
            const bool space = IsSpace(c);
            if (i > lineBegin && !space && (IsSpace(glyphs[i - 1].c) || IsCjk(c) || IsCjk(glyphs[i - 1].c))) breakAt = i;
            // Spaces do not trigger a wrap and may hang past the edge. With advances of 10 and a
            // width of 35, "ab cdef" breaks at 'c' into "ab" without its space, then at 'f' inside
            // the word, giving "cde" and "f". It loops because the glyphs carried over from a
            // break may still be too wide with glyph i; each pass moves lineBegin forward, up to i
            // at most.
            while (wrap && !space && i > lineBegin && x + static_cast<float>(glyphs[i].advance) > wrapWidth) {
                if (breakAt > lineBegin) {
                    std::size_t lineEnd = breakAt;
                    while (lineEnd > lineBegin && IsSpace(glyphs[lineEnd - 1].c)) --lineEnd;
                    AddLine(glyphs, lineBegin, lineEnd, emptyStyle, text, pixelsPerUnit, fonts, out);
                    lineBegin = breakAt;
                    x = 0.0f;
                    // The glyphs between the break and i now open the new line, so their advances
                    // count again.
                    for (std::size_t k = lineBegin; k < i; ++k) x += static_cast<float>(glyphs[k].advance);
                } else {
                    AddLine(glyphs, lineBegin, i, emptyStyle, text, pixelsPerUnit, fonts, out);
                    lineBegin = i;
                    x = 0.0f;
                }
                // Zero cannot exceed lineBegin, so it means that the new line has no break yet.
                breakAt = 0;
            }
            x += static_cast<float>(glyphs[i].advance);
        }
        AddLine(glyphs, lineBegin, end, emptyStyle, text, pixelsPerUnit, fonts, out);
        paragraphBegin = end;
    }

    // Stack the lines.
    const float spacing = std::isfinite(lineSpacing) ? std::max(0.0f, lineSpacing) : 1.0f;
    float top = 0.0f;
    for (LayoutLine& line : out.lines) {
        // top accumulates unrounded so errors do not add up: height 17 at spacing 1.25 puts the
        // lines at 0, 21 and 43, where rounding each step would give 42.
        line.top = static_cast<int>(std::round(top));
        line.baseline += line.top;
        out.width = std::max(out.width, line.width);
        out.height = line.top + line.height;
        top += static_cast<float>(line.height) * spacing;
    }
    return out;
}

}  // namespace Engine
