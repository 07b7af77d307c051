#pragma once
// Line breaking and placement of styled text in pixels: lines break at '\n' and, when a
// wrap width is given, between words (after spaces), between any two characters where
// either is a CJK character, and inside a word that alone is wider than the line.
// Spaces at a wrapped line's end are dropped. Each line holds runs of one font, colour
// and link, placed left to right from x = 0; lines stack downwards from y = 0, one line
// height times the line spacing apart.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/StyledText.h"

namespace Engine {

struct LayoutRun {
    FontKey font;
    Color color;
    int link = -1;
    std::string utf8;
    int x = 0;      // pen start, pixels from the line's left
    int width = 0;  // pixels
};

struct LayoutLine {
    std::vector<LayoutRun> runs;
    int width = 0;
    int top = 0;       // pixels from the block's top
    int baseline = 0;  // pixels from the block's top
    int height = 0;    // the line's own height (without the line spacing)
};

struct TextLayout {
    std::vector<LayoutLine> lines;
    int width = 0;   // widest line
    int height = 0;  // top of the first line to the bottom of the last
};

/// The pixel size for a size in UI units at `pixelsPerUnit` (at least 1, at most 512).
int PixelSizeFor(float size, float pixelsPerUnit);

/// Lays `text` out; `wrapWidth` <= 0 breaks only at '\n'. Empty without text or fonts.
TextLayout LayOutText(const StyledText& text, float pixelsPerUnit, float wrapWidth, float lineSpacing,
                      FontLibrary& fonts);

}  // namespace Engine
