// Fuzz target: rich-text markup of labels (scripts and templates set it from server data).
// Any text must parse; every character has a style that exists, every link index names a
// link, and without markup the characters are exactly the decoded text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/StyledText.h"
#include "engine/text/Utf8.h"

namespace {

void CheckShape(const Engine::StyledText& s) {
    if (s.styleOf.size() != s.chars.size()) std::abort();
    for (const int i : s.styleOf)
        if (i < 0 || static_cast<std::size_t>(i) >= s.styles.size()) std::abort();
    for (const Engine::TextStyle& style : s.styles)
        if (style.link < -1 || style.link >= static_cast<int>(s.links.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Engine::TextStyle base;
    const Engine::StyledText rich = Engine::ParseStyledText(text, base, true);
    CheckShape(rich);
    const Engine::StyledText plain = Engine::ParseStyledText(text, base, false);
    CheckShape(plain);
    if (plain.chars != Engine::DecodeUtf8(text)) std::abort();
    Engine::Color color;
    Engine::ParseRichTextColor(text, color);
    return 0;
}
