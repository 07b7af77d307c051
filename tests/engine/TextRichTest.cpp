// Rich-text markup: tags that take effect, and text that only looks like markup.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/StyledText.h"
#include "engine/text/TextRenderer.h"
#include "engine/text/Utf8.h"
#include "tests/engine/TextTestSupport.h"

namespace {

// Checks the markup parser on its own first, then what the markup does to rendered pixels. Parsing
// gives the visible characters, a list of styles, and for each character the index of its style;
// the small helpers here read those back by character position. The rendering tests pass similar
// markup through TextRenderer and judge the colour, height and amount of ink.
std::string Visible(const Engine::StyledText& t) { return Engine::EncodeUtf8(t.chars); }

// The position counts visible characters, not bytes or markup: in "a<b>b", 1 is the bold b. A
// position past the end throws through at(). The result refers into t, so t must outlive it.
const Engine::TextStyle& StyleAt(const Engine::StyledText& t, std::size_t i) {
    return t.styles[static_cast<std::size_t>(t.styleOf.at(i))];
}

// Starts from a default style, whose size of 14 is what the tests expect outside any size tag.
Engine::StyledText Parse(std::string_view text) { return Engine::ParseStyledText(text, {}, true); }

TEST(TextRichParse, TagsApplyNestAndClose) {
    const auto t = Parse("a<b>b<i>c</i>d</b>e");
    EXPECT_EQ(Visible(t), "abcde");
    EXPECT_FALSE(StyleAt(t, 0).bold);
    EXPECT_TRUE(StyleAt(t, 1).bold);
    EXPECT_FALSE(StyleAt(t, 1).italic);
    EXPECT_TRUE(StyleAt(t, 2).bold && StyleAt(t, 2).italic);
    EXPECT_TRUE(StyleAt(t, 3).bold && !StyleAt(t, 3).italic);
    EXPECT_FALSE(StyleAt(t, 4).bold || StyleAt(t, 4).italic);

    // Sizes are absolute and nest: 14, then 30, then 10. Each closing tag returns to the size that
    // was in force before its opening tag, so w is 30 again and v is 14.
    const auto sized = Parse("x<size=30>y<size=10>z</size>w</size>v");
    EXPECT_EQ(Visible(sized), "xyzwv");
    EXPECT_FLOAT_EQ(StyleAt(sized, 0).size, 14.0f);
    EXPECT_FLOAT_EQ(StyleAt(sized, 1).size, 30.0f);
    EXPECT_FLOAT_EQ(StyleAt(sized, 2).size, 10.0f);
    EXPECT_FLOAT_EQ(StyleAt(sized, 3).size, 30.0f);
    EXPECT_FLOAT_EQ(StyleAt(sized, 4).size, 14.0f);

    // A closing tag ends the latest open tag of its name, even when others opened later.
    const auto crossed = Parse("<b>1<i>2</b>3</i>4");
    EXPECT_EQ(Visible(crossed), "1234");
    // Closing b while i is still open removes bold only: "2" has both, "3" is italic alone, and
    // "4" has neither.
    EXPECT_TRUE(StyleAt(crossed, 1).bold && StyleAt(crossed, 1).italic);
    EXPECT_TRUE(!StyleAt(crossed, 2).bold && StyleAt(crossed, 2).italic);
    EXPECT_FALSE(StyleAt(crossed, 3).italic);

    // Left open: applies to the end.
    const auto open = Parse("<b>rest");
    EXPECT_EQ(Visible(open), "rest");
    EXPECT_TRUE(StyleAt(open, 3).bold);
}

// Expected channels run from 0 to 1, with alpha last.
struct ColorCase {
    const char* markup;
    Engine::Color expected;
};

// Six hex digits leave alpha at 1, and eight give it in the last pair: 80 is 128, so 128 / 255,
// about 0.5. Names match in any letter case, as Yellow shows, and quotes around the value are
// optional.
TEST(TextRichParse, ColourValues) {
    const ColorCase cases[] = {
        {"<color=#ff0000>x</color>", {1, 0, 0, 1}},
        {"<color=#00FF0080>x</color>", {0, 1, 0, 128.0f / 255.0f}},
        {"<color=\"#0000ff\">x</color>", {0, 0, 1, 1}},
        {"<color=red>x</color>", {1, 0, 0, 1}},
        {"<color=Yellow>x</color>", {1, 1, 0, 1}},
        {"<color=white>x</color>", {1, 1, 1, 1}},
        {"<color=grey>x</color>", {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1}},
    };
    for (const ColorCase& c : cases) {
        const auto t = Parse(c.markup);
        ASSERT_EQ(Visible(t), "x") << c.markup;
        const Engine::Color got = StyleAt(t, 0).color;
        // One step of an 8-bit channel is about 0.004, so this tolerance still catches a value
        // that is off by one.
        EXPECT_NEAR(got.r, c.expected.r, 1e-4) << c.markup;
        EXPECT_NEAR(got.g, c.expected.g, 1e-4) << c.markup;
        EXPECT_NEAR(got.b, c.expected.b, 1e-4) << c.markup;
        EXPECT_NEAR(got.a, c.expected.a, 1e-4) << c.markup;
    }
}

// A rejected tag must come back character for character, so that a typing mistake stays visible in
// the label instead of swallowing text.
TEST(TextRichParse, MalformedOrUnknownTagsStayAsText) {
    const char* kept[] = {
        "<colour=red>x</colour>",  // unknown name
        "<color=#ff00>x",          // wrong digit count
        "<color=#gg0000>x",        // not hex
        "<color=nosuch>x",         // unknown colour name
        "<color>x",                // no value
        "<size=-3>x",              // not a positive size
        "<size=big>x",
        "<b=1>x",                  // value on a flag tag
        "<link=\"\">x",            // empty link id
        "</b>x",                   // closes nothing
        "x</color>",
        "a < b > c",
        "1 <2 and 3> 2",
        "<b >x</ b>",              // no spaces inside tags
        "trailing <",
        "<b",
        "<<b>>",
    };
    for (const char* text : kept) {
        const auto t = Parse(text);
        const std::string visible = Visible(t);
        // The one entry that does not come back unchanged: the first bracket cannot begin a tag,
        // so parsing goes on at the next one, and the last bracket becomes bold text.
        if (std::string(text) == "<<b>>") {
            EXPECT_EQ(visible, "<>");  // the inner <b> is a tag, its neighbours are text
            EXPECT_TRUE(StyleAt(t, 1).bold);
            continue;
        }
        EXPECT_EQ(visible, text);
    }
    // Valid tags around a broken one still work, and the broken one is kept.
    const auto mixed = Parse("<b>bold <color=#12>c</color></b>");
    // The closing color tag is kept as well: its opening tag was rejected, so it has nothing to
    // close.
    EXPECT_EQ(Visible(mixed), "bold <color=#12>c</color>");
    EXPECT_TRUE(StyleAt(mixed, 0).bold);
}

TEST(TextRichParse, PlainLabelsShowMarkupAsTyped) {
    const auto t = Engine::ParseStyledText("<b>x</b>", {}, false);
    EXPECT_EQ(Visible(t), "<b>x</b>");
    // With markup off, the whole text shares the single base style.
    EXPECT_EQ(t.styles.size(), 1u);
    EXPECT_TRUE(t.links.empty());
}

// The id may stand in double quotes, single quotes or none, and a quoted one may contain a space.
// The collected text leaves out tags nested in the link, here the b around "the".
TEST(TextRichParse, LinksCollectIdAndVisibleText) {
    const auto t = Parse("go <link=\"shop\">to <b>the</b> shop</link> or <link=home>home</link> <link='x y'>q</link>");
    EXPECT_EQ(Visible(t), "go to the shop or home q");
    ASSERT_EQ(t.links.size(), 3u);
    EXPECT_EQ(t.links[0].id, "shop");
    EXPECT_EQ(t.links[0].text, "to the shop");
    EXPECT_EQ(t.links[1].id, "home");
    EXPECT_EQ(t.links[1].text, "home");
    EXPECT_EQ(t.links[2].id, "x y");
    // A style's link is an index into links, with -1 for none. Position 3 is the t of "to" and 6
    // the t of "the", which is bold and still belongs to link 0.
    EXPECT_EQ(StyleAt(t, 0).link, -1);
    EXPECT_EQ(StyleAt(t, 3).link, 0);
    EXPECT_TRUE(StyleAt(t, 6).bold);
    EXPECT_EQ(StyleAt(t, 6).link, 0);
}

TEST(TextRichRender, ColourTagsColourTheInk) {
    Engine::TextSettings s = TextTest::Settings("<color=#ff0000>WWWW</color><color=#0000ff>WWWW</color>", 400.0f, 40.0f);
    s.richText = true;
    // Green occurs in neither tag, so any of the label's own colour left in the tagged ink shows
    // up in the green channel.
    s.color = Engine::Color::green;
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    const TextTest::Ink ink = TextTest::InkOf(*out.image);
    ASSERT_GT(ink.count, 0);
    // Both halves hold the same letters, so the middle of the ink is the border between the
    // colours. Four pixels on each side are skipped to keep out the neighbouring half.
    const int middle = static_cast<int>(ink.centerX());
    const std::uint8_t* left = TextTest::StrongestInk(*out.image, 0, middle - 4);
    const std::uint8_t* right = TextTest::StrongestInk(*out.image, middle + 4, out.image->width);
    ASSERT_TRUE(left && right);
    EXPECT_GT(left[3], 200);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[1], 16);
    EXPECT_LT(left[2], 16);
    EXPECT_GT(right[3], 200);
    EXPECT_LT(right[0], 16);
    EXPECT_LT(right[1], 16);
    EXPECT_GT(right[2], 240);

    // The label's own colour applies outside tags; tag alpha scales the ink's alpha.
    s.text = "<color=#ffffff40>WWWW</color>WWWW";
    const Engine::TextImage faded = Engine::TextRenderer::Render(s);
    // The width of the first four letters marks where the faded part ends. It can serve as a pixel
    // column because this label is drawn at a scale of 1.
    const int mid = static_cast<int>(Engine::TextRenderer::Measure(TextTest::Settings("WWWW", 1, 1)).x);
    const std::uint8_t* a = TextTest::StrongestInk(*faded.image, 0, mid - 4);
    const std::uint8_t* b = TextTest::StrongestInk(*faded.image, mid + 4, faded.image->width);
    // Hex 40 is 64, and the label's own alpha leaves that unchanged.
    EXPECT_NEAR(a[3], 64, 3);
    EXPECT_GT(a[0], 240);  // straight alpha: a faint white ink is still white, not grey
    EXPECT_GT(a[2], 240);
    EXPECT_GT(b[1], 240);
    EXPECT_LT(b[0], 16);
}

TEST(TextRichRender, SizeAndBoldChangeTheInk) {
    Engine::TextSettings s = TextTest::Settings("Abc", 400.0f, 100.0f);
    s.richText = true;
    const TextTest::Ink plain = TextTest::InkOf(*Engine::TextRenderer::Render(s).image);
    s.text = "<size=40>Abc</size>";
    const TextTest::Ink big = TextTest::InkOf(*Engine::TextRenderer::Render(s).image);
    s.text = "<b>Abc</b>";
    const TextTest::Ink bold = TextTest::InkOf(*Engine::TextRenderer::Render(s).image);
    // A size tag replaces the label's size rather than scaling it; 40 is expected to double the
    // height because the plain text is drawn at 20.
    EXPECT_NEAR(static_cast<float>(big.maxY - big.minY), 2.0f * static_cast<float>(plain.maxY - plain.minY), 3.0f);
    // Asks for over a tenth more ink in whole numbers: 200 plain pixels would need at least 221
    // bold ones.
    EXPECT_GT(bold.count, plain.count * 11 / 10);
    // Malformed markup is drawn: more ink than the word alone.
    s.text = "<bold>Abc";
    // Nine characters are drawn instead of three. Reading the tag as b would only thicken the word
    // and fall short of double the ink.
    EXPECT_GT(TextTest::InkOf(*Engine::TextRenderer::Render(s).image).count, plain.count * 2);
}

}  // namespace
