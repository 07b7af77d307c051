// Line breaking, alignment and measurement of labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/text/FontLibrary.h"
#include "engine/text/StyledText.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextRenderer.h"
#include "engine/text/Utf8.h"
#include "tests/engine/TextTestSupport.h"

namespace {

using Engine::TextAnchor;
using TextTest::InkOf;
using TextTest::Settings;

// Lays out, renders and measures short labels, then checks line counts, widths and where the ink
// falls in the bitmap. LayOut turns a label's settings into the line list through ParseStyledText
// and LayOutText, so the wrapping test can compare that list with the picture TextRenderer makes
// from the same settings. Alignment is judged by ink bounds, with a few pixels of tolerance for
// glyph shapes. The cache test relies on state that TextRenderer shares between calls, so it
// clears the cache first. The last table feeds valid and broken UTF-8 to the decoder and then to
// the renderer.
Engine::TextLayout LayOut(const Engine::TextSettings& s) {
    Engine::FontLibrary fonts;
    Engine::TextStyle base;
    base.size = static_cast<float>(s.fontSize);
    const Engine::StyledText styled = Engine::ParseStyledText(s.text, base, s.richText);
    // The wrap width is in pixels, so a rect 100 units wide at 2 pixels per unit wraps at 200.
    // Zero stands for no wrapping, which is how the LongWithoutWrap case gets its single line.
    const float wrap = s.wrap ? s.rectSize.x * s.pixelsPerUnit : 0.0f;
    return Engine::LayOutText(styled, s.pixelsPerUnit, wrap, s.lineSpacing, fonts);
}

// One row of the wrapping table. The name becomes part of the test's name, so it must be unique in
// the table and hold only letters, digits or underscores; lines is the expected line count.
struct WrapCase {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    int lines;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksIntoExpectedLinesAndKeepsInkInsideTheRect) {
    const WrapCase& c = GetParam();
    Engine::TextSettings s = Settings(c.text, c.width, 200.0f);
    s.wrap = c.wrap;
    const Engine::TextLayout layout = LayOut(s);
    // Stops the test on a wrong count, since the first line's height is read below and an empty
    // list has no front.
    ASSERT_EQ(static_cast<int>(layout.lines.size()), c.lines);
    for (const auto& line : layout.lines) {
        // An unwrapped line may be wider than the rect, so its width is not bounded here; the
        // clipped ink is checked further down.
        if (c.wrap) {
            EXPECT_LE(line.width, static_cast<int>(c.width));
        }
    }

    // The renderer does its own layout from the same settings, so the ink checks below also show
    // that it agrees with LayOut.
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    ASSERT_TRUE(out.image);
    EXPECT_EQ(out.image->width, static_cast<int>(c.width));
    EXPECT_EQ(out.image->height, 200);
    const TextTest::Ink ink = InkOf(*out.image);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(ink.minX, 3);  // upper left
    EXPECT_LE(ink.minY, 8);
    // The ink reaches into the last line and no further.
    const int lineHeight = layout.lines.front().height;
    EXPECT_EQ(ink.maxY / lineHeight + 1, c.lines) << "ink rows " << ink.minY << ".." << ink.maxY;
    if (c.wrap) {
        EXPECT_LT(ink.maxX, static_cast<int>(c.width));
    } else {
        EXPECT_GE(ink.maxX, static_cast<int>(c.width) - 3);  // runs into the clipped edge
    }
}

// The cases cover a break between words, no wrapping, breaks between ideographs, newline
// characters, and a word too long for a line, which has to be split inside. In the ideograph case,
// 12 characters at five per line make lines of 5, 5 and 2. The expected counts depend on the
// widths of the fonts in use, so another font or size may need new numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, TextWrapTest,
    ::testing::Values(WrapCase{"Short", "Hello", 200.0f, true, 1},
                      WrapCase{"LongWrapsBetweenWords", "The quick brown fox jumps over the lazy dog", 150.0f, true, 4},
                      WrapCase{"LongWithoutWrap", "The quick brown fox jumps over the lazy dog", 150.0f, false, 1},
                      // 12 ideographs of about 20 px in 105 px: five per line.
                      WrapCase{"CjkBreaksAnywhere", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\xe6\xb5\x8b\xe8\xaf\x95"
                                                    "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\xe6\xb5\x8b\xe8\xaf\x95",
                               105.0f, true, 3},
                      WrapCase{"ExplicitNewlines", "one\ntwo\nthree", 200.0f, true, 3},
                      WrapCase{"WordLongerThanLine", "Supercalifragilisticexpialidocious", 100.0f, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks what may be lost at a line break. Trailing spaces must go, but the letters of all lines
// joined together must still spell the input, whether the break falls between words, inside a long
// word or in a run of several spaces.
TEST(TextWrap, WrappedLinesFitTheWidthAndDropTrailingSpaces) {
    Engine::FontLibrary fonts;
    Engine::TextStyle base;
    base.size = 20.0f;
    for (const char* text : {"The quick brown fox jumps over the lazy dog", "Supercalifragilisticexpialidocious",
                             "a    b    c    d    e    f    g    h"}) {
        const auto styled = Engine::ParseStyledText(text, base, false);
        const Engine::TextLayout layout = Engine::LayOutText(styled, 1.0f, 90.0f, 1.0f, fonts);
        ASSERT_GT(layout.lines.size(), 1u) << text;
        std::string joined;
        for (const auto& line : layout.lines) {
            EXPECT_LE(line.width, 90) << text;
            // The next line reads the last run's last character, which needs a run to exist, hence
            // ASSERT.
            ASSERT_FALSE(line.runs.empty());
            EXPECT_NE(line.runs.back().utf8.back(), ' ') << text;
            for (const auto& run : line.runs) joined += run.utf8;
        }
        // Only spaces at the breaks are dropped: no letter is lost.
        std::string letters;
        // Spaces are removed from both sides before comparing, because how many disappear depends
        // on where the breaks fall.
        for (char ch : std::string(text))
            if (ch != ' ') letters += ch;
        std::string joinedLetters;
        for (char ch : joined)
            if (ch != ' ') joinedLetters += ch;
        EXPECT_EQ(joinedLetters, letters);
    }
    // Words stay whole when they fit a line.
    const auto sentence = Engine::ParseStyledText("The quick brown fox jumps over the lazy dog", base, false);
    std::string rejoined;
    // The loop binds to a member of the temporary layout, which keeps the whole layout alive until
    // the loop ends.
    for (const auto& line : Engine::LayOutText(sentence, 1.0f, 150.0f, 1.0f, fonts).lines) {
        // Puts back one space for each break. Had a word been split, this would leave a stray
        // space inside it, as in "bro wn", and the comparison would fail.
        if (!rejoined.empty()) rejoined += ' ';
        for (const auto& run : line.runs) rejoined += run.utf8;
    }
    EXPECT_EQ(rejoined, "The quick brown fox jumps over the lazy dog");
}

TEST(TextWrap, MixedLatinAndCjkBreaksAtTheIdeographs) {
    Engine::FontLibrary fonts;
    Engine::TextStyle base;
    base.size = 20.0f;
    // "Score" followed by ideographs: a break may fall right after "Score".
    const auto styled = Engine::ParseStyledText("Score\xe5\xbe\x97\xe5\x88\x86\xe5\xbe\x97\xe5\x88\x86", base, false);
    const Engine::TextLayout layout = Engine::LayOutText(styled, 1.0f, 70.0f, 1.0f, fonts);
    ASSERT_GE(layout.lines.size(), 2u);
    // Looks at the first run alone, so the test does not depend on whether an ideograph also fits
    // on that line. What matters is that the Latin word stays whole and apart from the ideographs.
    EXPECT_EQ(layout.lines[0].runs.front().utf8, "Score");
}

// Pairs an anchor with the column and row its ink should land in, so the test can pick its checks
// without decoding the anchor value.
struct AnchorCase {
    TextAnchor anchor;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 upper, 1 middle, 2 lower
};

class TextAlignTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(TextAlignTest, PlacesInkByAnchor) {
    const AnchorCase& c = GetParam();
    Engine::TextSettings s = Settings("Hi", 200.0f, 100.0f);
    s.alignment = c.anchor;
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    const TextTest::Ink ink = InkOf(*out.image);
    ASSERT_GT(ink.count, 0);
    // The bitmap is 200 pixels wide, so its columns run from 0 to 199: left ink starts by 4, right
    // ink reaches at least 195, and centred ink has its middle within 3 of 100.
    switch (c.column) {
        case 0: EXPECT_LE(ink.minX, 4); break;
        case 1: EXPECT_NEAR(ink.centerX(), 100.0f, 3.0f); break;
        default: EXPECT_GE(ink.maxX, 195); break;
    }
    // The ink of "Hi" sits between the line's top and its baseline (descent below).
    switch (c.row) {
        case 0: EXPECT_LE(ink.minY, 8); break;
        case 1: EXPECT_NEAR(ink.centerY(), 50.0f, 6.0f); break;
        // The last row is 99, but "Hi" has nothing below the baseline, so its ink has to end a
        // little higher, between rows 88 and 97.
        default: EXPECT_GE(ink.maxY, 88); EXPECT_LE(ink.maxY, 97); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextAlignTest,
                         ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0, 0}, AnchorCase{TextAnchor::UpperCenter, 1, 0},
                                           AnchorCase{TextAnchor::UpperRight, 2, 0}, AnchorCase{TextAnchor::MiddleLeft, 0, 1},
                                           AnchorCase{TextAnchor::MiddleCenter, 1, 1},
                                           AnchorCase{TextAnchor::MiddleRight, 2, 1}, AnchorCase{TextAnchor::LowerLeft, 0, 2},
                                           AnchorCase{TextAnchor::LowerCenter, 1, 2},
                                           AnchorCase{TextAnchor::LowerRight, 2, 2}));

// Uses two lines of very different width to tell centring line by line from centring the block. If
// the block alone were centred, the single W would sit at its left edge, far from x = 100.
TEST(TextAlign, CentredLinesAreCentredOneByOne) {
    Engine::TextSettings s = Settings("W\nWWWWW", 200.0f, 100.0f);
    s.alignment = TextAnchor::UpperCenter;
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    const TextTest::Ink top = InkOf(*out.image);
    // Only the first line's rows: everything above the second line's top.
    Engine::PixelImage firstLine(out.image->width, 20);
    // Copies the first 20 rows, 200 * 20 * 4 = 16000 bytes. A plain copy from the start is enough
    // because both images have the same width and rows are stored one after another from the top.
    std::copy_n(out.image->rgba.begin(), firstLine.rgba.size(), firstLine.rgba.begin());
    const TextTest::Ink first = InkOf(firstLine);
    EXPECT_NEAR(first.centerX(), 100.0f, 3.0f);
    EXPECT_NEAR(top.centerX(), 100.0f, 3.0f);
    // One W is about a fifth as wide as five, so a third leaves room for side bearings while still
    // proving that the first line was cut out alone.
    EXPECT_LT(first.maxX - first.minX, (top.maxX - top.minX) / 3);
}

TEST(TextMeasure, PreferredSizeFollowsTextLinesAndSpacing) {
    using Engine::TextRenderer;
    const Engine::Vector2 one = TextRenderer::Measure(Settings("Hello", 10.0f, 10.0f));
    const Engine::Vector2 two = TextRenderer::Measure(Settings("Hello Hello", 10.0f, 10.0f));
    const Engine::Vector2 space = TextRenderer::Measure(Settings(" ", 10.0f, 10.0f));
    ASSERT_GT(one.x, 30.0f);
    ASSERT_GT(one.y, 18.0f);
    // The sum needs the space measured on its own, which also shows that a label of nothing but a
    // space has its width counted.
    EXPECT_NEAR(two.x, 2.0f * one.x + space.x, 2.0f);
    EXPECT_FLOAT_EQ(two.y, one.y);

    // Unwrapped extent: the rect's width (10) does not wrap the measurement.
    const Engine::Vector2 lines = TextRenderer::Measure(Settings("Hello\nHello\nHello", 10.0f, 10.0f));
    EXPECT_FLOAT_EQ(lines.x, one.x);
    EXPECT_NEAR(lines.y, 3.0f * one.y, 1.0f);
    Engine::TextSettings spaced = Settings("Hello\nHello\nHello", 10.0f, 10.0f);
    spaced.lineSpacing = 2.0f;
    // Spacing stretches the step from one line to the next but not the last line's own height: two
    // steps of 2 plus 1 make 5 line heights.
    EXPECT_NEAR(TextRenderer::Measure(spaced).y, 5.0f * one.y, 2.0f);

    // Bigger font, bigger text; the canvas scale does not change UI-unit sizes.
    EXPECT_NEAR(TextRenderer::Measure(Settings("Hello", 10.0f, 10.0f, 40)).x, 2.0f * one.x, 3.0f);
    Engine::TextSettings scaled = Settings("Hello", 10.0f, 10.0f);
    scaled.pixelsPerUnit = 2.0f;
    // Sizes come back in UI units, so doubling the pixels per unit must not double the width. The
    // tolerance allows for glyph widths that do not scale exactly.
    EXPECT_NEAR(TextRenderer::Measure(scaled).x, one.x, 1.5f);

    EXPECT_EQ(TextRenderer::Measure(Settings("", 10.0f, 10.0f)).x, 0.0f);

    // Render reports the same unwrapped size, even when the rect wraps the text.
    const Engine::TextImage wrapped = TextRenderer::Render(Settings("Hello Hello", 50.0f, 100.0f));
    // "Hello Hello" is wider than the 50-unit rect, so the drawn text wraps while the reported
    // size must still be that of one line.
    EXPECT_NEAR(wrapped.preferredSize.x, two.x, 0.01f);
}

TEST(TextRender, BitmapIsRectTimesScaleAndClipsOverflow) {
    Engine::TextSettings s = Settings("Overflowing text that does not wrap at all", 60.0f, 30.0f);
    s.wrap = false;
    s.pixelsPerUnit = 2.0f;
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    ASSERT_TRUE(out.image);
    EXPECT_EQ(out.image->width, 120);
    EXPECT_EQ(out.image->height, 60);
    const TextTest::Ink ink = InkOf(*out.image);
    EXPECT_GT(ink.count, 0);
    // The last column is 119, so ink up to 115 or beyond means that the text was cut by the
    // bitmap's edge and did not stop early.
    EXPECT_GE(ink.maxX, 115);  // runs to the clipped edge

    // An empty rect still yields an image object, just with no width, so a caller can read its
    // size without a null check.
    const Engine::TextImage empty = Engine::TextRenderer::Render(Settings("text", 0.0f, 0.0f));
    ASSERT_TRUE(empty.image);
    EXPECT_EQ(empty.image->width, 0);
}

TEST(TextRender, CachesBySettingsAndStaysBounded) {
    // The cache is shared by the whole process, so entries left by earlier tests would otherwise
    // affect the ids and byte counts below.
    Engine::TextRenderer::ClearCache();
    Engine::TextSettings s = Settings("cached", 100.0f, 30.0f);
    const Engine::TextImage a = Engine::TextRenderer::Render(s);
    const Engine::TextImage b = Engine::TextRenderer::Render(s);
    EXPECT_EQ(a.imageId, b.imageId);
    EXPECT_EQ(a.image.get(), b.image.get());
    // Colour is part of what identifies a cached bitmap: the same text in red must not return the
    // white one.
    s.color = Engine::Color::red;
    const Engine::TextImage c = Engine::TextRenderer::Render(s);
    EXPECT_NE(c.imageId, a.imageId);

    // 300 different strings are enough to push the first label out. The later check compares ids,
    // as a bitmap made again gets a new one.
    for (int i = 0; i < 300; ++i) Engine::TextRenderer::Render(Settings("filler " + std::to_string(i), 60.0f, 20.0f));
    s.color = Engine::Color::white;
    EXPECT_NE(Engine::TextRenderer::Render(s).imageId, a.imageId);  // evicted and made anew

    // By bytes, least recently used first: a label that changes every frame (400 x 400
    // pixels, 640 KB a bitmap) never holds more than the bound; one drawn every other
    // frame stays; one drawn once goes.
    Engine::TextRenderer::ClearCache();
    const Engine::TextSettings kept = Settings("kept", 400.0f, 400.0f);
    const Engine::TextSettings once = Settings("once", 400.0f, 400.0f);
    const std::uint64_t keptId = Engine::TextRenderer::Render(kept).imageId;
    const std::uint64_t onceId = Engine::TextRenderer::Render(once).imageId;
    for (int frame = 0; frame < 40; ++frame) {
        Engine::TextRenderer::Render(Settings("balance " + std::to_string(frame), 400.0f, 400.0f));
        // Rendering this label again on odd frames marks it as recently used. It is older than the
        // "once" label, so eviction by age of creation would drop it first and change its id.
        if (frame % 2 == 1) {
            EXPECT_EQ(Engine::TextRenderer::Render(kept).imageId, keptId) << frame;
        }
        EXPECT_LE(Engine::TextRenderer::CachedBytes(), Engine::TextRenderer::kMaxCachedBytes) << frame;
    }
    // A lower bound as well, because a cache that threw everything away would also pass the upper
    // limit in the loop.
    EXPECT_GE(Engine::TextRenderer::CachedBytes(), Engine::TextRenderer::kMaxCachedBytes / 2);
    EXPECT_NE(Engine::TextRenderer::Render(once).imageId, onceId);
}

// One row of the decoding table: raw bytes and the code points they should become, one U+FFFD for
// each byte that cannot be decoded.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

class TextUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(TextUtf8Test, DecodesAndReplacesInvalidBytes) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Engine::DecodeUtf8(c.bytes), c.expected);
    // Rendering never fails on it.
    const Engine::TextImage out = Engine::TextRenderer::Render(Settings(c.bytes, 100.0f, 30.0f));
    EXPECT_TRUE(out.image);
}

// A broken sequence gives one replacement per byte, not one per sequence: the three bytes of an
// encoded surrogate become three U+FFFD, and the four bytes for 0x110000, just past the Unicode
// limit, become four. Overlong C0 AF would be "/" in a lax decoder. Some literals are split, as in
// "\xfe" "b", because a hex escape would otherwise take the following b or a as another digit.
INSTANTIATE_TEST_SUITE_P(
    Table, TextUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "abc", U"abc"}, Utf8Case{"TwoAndThreeBytes", "\xc3\xa9\xe4\xb8\xad", U"\u00e9\u4e2d"},
                      Utf8Case{"FourBytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
                      Utf8Case{"BadLeadBytes", "a\xff\xfe" "b", U"a\uFFFD\uFFFDb"},
                      Utf8Case{"Truncated", "\xe4\xb8", U"\uFFFD\uFFFD"},
                      Utf8Case{"TruncatedBeforeAscii", "\xe4\xb8z", U"\uFFFD\uFFFDz"},
                      Utf8Case{"Overlong", "\xc0\xaf", U"\uFFFD\uFFFD"},
                      Utf8Case{"Surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"AboveMax", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"LoneContinuation", "\x80" "a", U"\uFFFDa"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
