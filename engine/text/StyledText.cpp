/*
 * Turns a label's UTF-8 text into code points that each carry an index into a table of distinct
 * styles. The text is decoded first, then walked once: each '<' either starts a valid tag, which
 * is consumed whole, or is emitted like any other character. Valid tags push or remove entries on
 * a stack of open tags, and after each change the current style is rebuilt from the base style
 * plus that stack. Link text is gathered on the same walk.
 */
#include "engine/text/StyledText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/text/Utf8.h"

namespace Engine {

namespace {

// Tags longer than this are taken as text (markup is short; this bounds the look-ahead).
constexpr std::size_t kMaxTagLength = 256;

enum class TagKind { Color, Size, Bold, Italic, Link };

// Only the field that belongs to the tag's kind is read; the others keep their defaults.
struct OpenTag {
    TagKind kind;
    Color color;
    float size = 0.0f;
    int link = -1;
};

std::string LowerTag(std::string_view s) {
    std::string out(s);
    // The parameter is unsigned char because tolower is undefined for negative values, which the
    // bytes of non-ASCII UTF-8 can be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Strips one pair of matching quotes. A lone or mismatched quote stays, so a colour written as
// "red with no closing quote fails the name lookup.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::optional<TagKind> KindOf(std::string_view name) {
    if (name == "color") return TagKind::Color;
    if (name == "size") return TagKind::Size;
    if (name == "b") return TagKind::Bold;
    if (name == "i") return TagKind::Italic;
    if (name == "link") return TagKind::Link;
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseSize(std::string_view value, float& out) {
    // The copy supplies the terminating null that strtof needs and a string_view does not promise.
    const std::string s(Unquote(value));
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The whole value must be a number, so 12px is refused. Writing the test as !(v > 0) also
    // rejects NaN, and infinity fails the upper bound.
    if (end != s.c_str() + s.size() || !(v > 0.0f) || v > 10000.0f) return false;
    out = v;
    return true;
}

class Parser {
public:
    Parser(const TextStyle& base, StyledText& out) : base_(base), out_(out) {}

    void Run(const std::u32string& in, bool rich) {
        // Registers the base style as index 0 before any character, so current_ is valid even when
        // no tag ever opens.
        Restyle();
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (rich && in[i] == U'<') {
                const std::size_t consumed = TryTag(in, i);
                if (consumed > 0) {
                    // The loop's own ++i takes the last step: a <b> at index 4 consumes 3, i
                    // becomes 6 here and 7 on the next round.
                    i += consumed - 1;
                    continue;
                }
            }
            Emit(in[i]);
        }
    }

private:
    // Length of the tag at `at` when it is valid markup (and applies it), else 0.
    std::size_t TryTag(const std::u32string& in, std::size_t at) {
        std::size_t close = std::u32string::npos;
        for (std::size_t j = at + 1; j < in.size() && j - at <= kMaxTagLength; ++j) {
            // A second '<' ends the attempt, so in "a < b <i>" the first is kept as text and the
            // second is tried on its own.
            if (in[j] == U'<') return 0;
            if (in[j] == U'>') {
                close = j;
                break;
            }
        }
        if (close == std::u32string::npos) return 0;
        const std::string body = EncodeUtf8(std::u32string_view(in).substr(at + 1, close - at - 1));
        // Counted in code points of the input, not in bytes of body, because Run advances through
        // the decoded string.
        const std::size_t length = close - at + 1;
        std::string_view view(body);
        if (!view.empty() && view.front() == '/') {
            const auto kind = KindOf(LowerTag(view.substr(1)));
            if (!kind) return 0;
            for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
                if (it->kind == *kind) {
                    // A reverse iterator's base() points one past its element, hence std::next.
                    // Only this tag goes; tags opened after it stay, so <b><i></b> leaves italic
                    // on.
                    stack_.erase(std::next(it).base());
                    Restyle();
                    return length;
                }
            }
            return 0;
        }
        // Only the first '=' splits name from value, so a link id may itself contain '='. Without
        // one, the substr below takes the whole body as the name.
        const std::size_t eq = view.find('=');
        const std::string name = LowerTag(view.substr(0, eq));
        const auto kind = KindOf(name);
        if (!kind) return 0;
        OpenTag tag{*kind, {}, 0.0f, -1};
        const bool hasValue = eq != std::string_view::npos;
        const std::string_view value = hasValue ? view.substr(eq + 1) : std::string_view{};
        switch (*kind) {
            case TagKind::Bold:
            case TagKind::Italic:
                if (hasValue) return 0;
                break;
            case TagKind::Color:
                if (!hasValue || !ParseRichTextColor(Unquote(value), tag.color)) return 0;
                break;
            case TagKind::Size:
                if (!hasValue || !ParseSize(value, tag.size)) return 0;
                break;
            case TagKind::Link: {
                const std::string_view id = Unquote(value);
                if (!hasValue || id.empty()) return 0;
                // The entry is added only after the checks, so a refused tag leaves nothing behind
                // in links. Each opening tag gets its own index, even when an id repeats.
                tag.link = static_cast<int>(out_.links.size());
                out_.links.push_back({std::string(id), {}});
                break;
            }
        }
        stack_.push_back(tag);
        Restyle();
        return length;
    }

    // Applies the open tags from outermost to innermost, so the inner one wins, and starts from
    // the base so that closing a tag brings back what it covered. Bold and italic can only be
    // switched on: markup cannot undo a bold base style.
    void Restyle() {
        TextStyle style = base_;
        for (const OpenTag& tag : stack_) {
            switch (tag.kind) {
                case TagKind::Color: style.color = tag.color; break;
                case TagKind::Size: style.size = tag.size; break;
                case TagKind::Bold: style.bold = true; break;
                case TagKind::Italic: style.italic = true; break;
                case TagKind::Link: style.link = tag.link; break;
            }
        }
        // Equal styles share one index, so text after a closed tag returns to the index used
        // before it.
        auto found = std::find(out_.styles.begin(), out_.styles.end(), style);
        if (found == out_.styles.end()) {
            out_.styles.push_back(style);
            found = out_.styles.end() - 1;
        }
        current_ = static_cast<int>(found - out_.styles.begin());
    }

    void Emit(char32_t c) {
        out_.chars.push_back(c);
        out_.styleOf.push_back(current_);
        // The character goes to every open link, so an outer link's text includes that of links
        // nested in it, while its style names only the innermost.
        for (const OpenTag& tag : stack_)
            if (tag.kind == TagKind::Link) AppendUtf8(out_.links[static_cast<std::size_t>(tag.link)].text, c);
    }

    const TextStyle& base_;
    StyledText& out_;
    std::vector<OpenTag> stack_;
    int current_ = 0;
};

}  // namespace

// Leaves out untouched on failure. Names and hex digits match in either case.
bool ParseRichTextColor(std::string_view value, Color& out) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t k = 0; k < hex.size(); k += 2) {
            const int hi = HexDigit(hex[k]);
            const int lo = HexDigit(hex[k + 1]);
            if (hi < 0 || lo < 0) return false;
            // Two digits make one channel: 80 gives 8 * 16 + 0 = 128, or about 0.502. With six
            // digits the fourth channel keeps its initial 1, which is opaque.
            channels[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    struct Named {
        const char* name;
        std::uint32_t rgba;
    };
    static constexpr Named kNames[] = {
        {"red", 0xff0000ff},     {"green", 0x008000ff},  {"blue", 0x0000ffff},     {"white", 0xffffffff},
        {"black", 0x000000ff},   {"yellow", 0xffff00ff}, {"cyan", 0x00ffffff},     {"magenta", 0xff00ffff},
        {"grey", 0x808080ff},    {"gray", 0x808080ff},   {"orange", 0xffa500ff},   {"purple", 0x800080ff},
        {"brown", 0xa52a2aff},   {"lime", 0x00ff00ff},   {"navy", 0x000080ff},     {"teal", 0x008080ff},
        {"silver", 0xc0c0c0ff},  {"maroon", 0x800000ff}, {"olive", 0x808000ff},    {"aqua", 0x00ffffff},
        {"fuchsia", 0xff00ffff}, {"lightblue", 0xadd8e6ff}, {"darkblue", 0x0000a0ff},
    };
    const std::string lower = LowerTag(value);
    for (const Named& n : kNames) {
        if (lower == n.name) {
            // Red sits in the top byte and alpha in the lowest: orange, 0xffa500ff, gives 255,
            // 165, 0 and 255 before the division.
            out = Color(static_cast<float>((n.rgba >> 24) & 0xff) / 255.0f, static_cast<float>((n.rgba >> 16) & 0xff) / 255.0f,
                        static_cast<float>((n.rgba >> 8) & 0xff) / 255.0f, static_cast<float>(n.rgba & 0xff) / 255.0f);
            return true;
        }
    }
    return false;
}

StyledText ParseStyledText(std::string_view text, const TextStyle& base, bool richText) {
    StyledText out;
    Parser parser(base, out);
    parser.Run(DecodeUtf8(text), richText);
    return out;
}

}  // namespace Engine
