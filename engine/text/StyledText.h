#pragma once
// A label's text as characters with a style each: what layout consumes. Built from plain
// text (one style) or from rich-text markup:
//   <color=#rrggbb> <color=#rrggbbaa> <color=name> (quotes around the value allowed)
//   <size=N> (UI units) <b> <i> <link="id"> <link='id'> <link=id>
// each closed by </color> </size> </b> </i> </link>, written without spaces. Tags nest; a closing tag ends the
// latest open tag of its name. A tag that is unknown, malformed or closes nothing stays
// in the text as typed; a tag left open applies to the end of the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

struct TextStyle {
    float size = 14.0f;  // UI units
    bool bold = false;
    bool italic = false;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int link = -1;       // index into StyledText::links, -1 outside links

    bool operator==(const TextStyle& o) const {
        return size == o.size && bold == o.bold && italic == o.italic && color.r == o.color.r &&
               color.g == o.color.g && color.b == o.color.b && color.a == o.color.a && link == o.link;
    }
};

struct StyledLink {
    std::string id;
    std::string text;  // the visible text between <link> and </link>, UTF-8
};

struct StyledText {
    std::u32string chars;
    std::vector<int> styleOf;  // per character, index into styles
    std::vector<TextStyle> styles;
    std::vector<StyledLink> links;
};

/// Decodes `text` (invalid UTF-8 becomes U+FFFD) and applies the markup when `richText`.
StyledText ParseStyledText(std::string_view text, const TextStyle& base, bool richText);

/// A colour value of a <color=...> tag: "#rrggbb", "#rrggbbaa" or a colour name
/// (red, green, blue, white, black, yellow, cyan, magenta, grey/gray, orange, purple,
/// brown, lime, navy, teal, silver, maroon, olive, aqua, fuchsia, lightblue, darkblue).
bool ParseRichTextColor(std::string_view value, Color& out);

}  // namespace Engine
