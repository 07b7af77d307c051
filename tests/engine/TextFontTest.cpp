// Fonts: the CJK fallback, and what happens when a font file cannot be opened.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextRenderer.h"
#include "tests/engine/TextTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kChinese = "\xe4\xb8\xad\xe6\x96\x87\xe6\xb5\x8b\xe8\xaf\x95";  // 中文测试

class TextFontTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::TextRenderer::ResetFontPaths(); }
};

TEST_F(TextFontTest, ChineseGlyphsComeFromTheFallbackFont) {
    Engine::FontLibrary fonts;
    EXPECT_EQ(fonts.FaceFor(U'A', 20, false, false), 0);
    EXPECT_EQ(fonts.FaceFor(U'\u4e2d', 20, false, false), 1);
    EXPECT_EQ(fonts.FaceFor(U'\u6d4b', 20, true, false), 1);

    const Engine::TextImage out = Engine::TextRenderer::Render(TextTest::Settings(kChinese, 200.0f, 40.0f));
    const TextTest::Ink ink = TextTest::InkOf(*out.image);
    EXPECT_GT(ink.count, 100);
    EXPECT_GT(ink.maxX - ink.minX, 70);  // four ideographs of about 20 px

    // Without the fallback the ideographs come out as the Latin font's missing-glyph
    // boxes: different ink.
    Engine::ScopedLogCapture cap;
    Engine::TextRenderer::SetFontPaths(Engine::FontLibrary::kDefaultLatinFont, "/nonexistent/cjk.ttc");
    const Engine::TextImage boxes = Engine::TextRenderer::Render(TextTest::Settings(kChinese, 200.0f, 40.0f));
    EXPECT_NE(TextTest::InkOf(*boxes.image).count, ink.count);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "/nonexistent/cjk.ttc"), 1u);
}

TEST_F(TextFontTest, MixedStringsInkBothScripts) {
    const Engine::TextImage latin = Engine::TextRenderer::Render(TextTest::Settings("Hello", 300.0f, 40.0f));
    const Engine::TextImage mixed =
        Engine::TextRenderer::Render(TextTest::Settings("Hello \xe4\xb8\x96\xe7\x95\x8c", 300.0f, 40.0f));  // 世界
    const TextTest::Ink l = TextTest::InkOf(*latin.image);
    const TextTest::Ink m = TextTest::InkOf(*mixed.image);
    EXPECT_GT(m.maxX, l.maxX + 35);
    // The ideographs' part has ink of its own, on the same line.
    EXPECT_GT(TextTest::InkOf(*mixed.image, l.maxX + 4).count, 50);
    EXPECT_LT(m.maxY, 30);
}

TEST_F(TextFontTest, MissingFontLogsTheFileOnceAndDrawsNothing) {
    Engine::ScopedLogCapture cap;
    Engine::TextRenderer::SetFontPaths("/nonexistent/latin.ttf", "/nonexistent/cjk.ttc");
    EXPECT_EQ(Engine::TextRenderer::LatinFontPath(), "/nonexistent/latin.ttf");
    const Engine::TextImage out = Engine::TextRenderer::Render(TextTest::Settings("Hello \xe4\xb8\xad", 120.0f, 30.0f));
    ASSERT_TRUE(out.image);
    EXPECT_EQ(out.image->width, 120);
    EXPECT_EQ(out.image->height, 30);
    EXPECT_EQ(TextTest::InkOf(*out.image, 0, -1, 0).count, 0);
    EXPECT_EQ(out.preferredSize.x, 0.0f);
    EXPECT_EQ(Engine::TextRenderer::Measure(TextTest::Settings("Other", 120.0f, 30.0f)).x, 0.0f);
    Engine::TextRenderer::Render(TextTest::Settings("More text", 120.0f, 30.0f));
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "/nonexistent/latin.ttf"), 1u);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, "/nonexistent/cjk.ttc"), 1u);

    // A font that is not a font file at all behaves the same.
    TestSupport::TempDir dir;
    const std::string self = (dir.path() / "junk.ttf").string();
    std::ofstream(self) << "not a font";
    Engine::TextRenderer::SetFontPaths(self, self);
    const Engine::TextImage junk = Engine::TextRenderer::Render(TextTest::Settings("Hello", 120.0f, 30.0f));
    EXPECT_EQ(TextTest::InkOf(*junk.image, 0, -1, 0).count, 0);
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, self), 2u);

    // Restoring the paths brings the text back.
    Engine::TextRenderer::ResetFontPaths();
    EXPECT_GT(TextTest::InkOf(*Engine::TextRenderer::Render(TextTest::Settings("Hello", 120.0f, 30.0f)).image).count, 0);
}

}  // namespace
