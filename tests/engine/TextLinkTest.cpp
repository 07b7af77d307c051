// Link boxes of rich-text labels and the hit test on them.
#include <gtest/gtest.h>

#include "engine/text/TextRenderer.h"
#include "tests/engine/TextTestSupport.h"

namespace {

Engine::Vector2 Center(const Engine::Rect& r) { return {r.x + r.width / 2.0f, r.y + r.height / 2.0f}; }

Engine::TextSettings Rich(std::string text, float width, float height) {
    Engine::TextSettings s = TextTest::Settings(std::move(text), width, height);
    s.richText = true;
    return s;
}

TEST(TextLink, OneLineLinkHasOneBoxOverItsText) {
    const Engine::TextSettings s = Rich("Tap <link=\"shop\">here</link> now", 300.0f, 60.0f);
    const Engine::TextImage out = Engine::TextRenderer::Render(s);
    ASSERT_EQ(out.links.size(), 1u);
    const Engine::TextLink& link = out.links[0];
    EXPECT_EQ(link.id, "shop");
    EXPECT_EQ(link.text, "here");
    ASSERT_EQ(link.boxes.size(), 1u);
    const Engine::Rect box = link.boxes[0];

    // Its x extent is that of the word between "Tap " and " now"; upper-left alignment
    // puts it in the top line (y measured up from the rect's bottom).
    const float before = Engine::TextRenderer::Measure(TextTest::Settings("Tap ", 1, 1)).x;
    const float word = Engine::TextRenderer::Measure(TextTest::Settings("here", 1, 1)).x;
    const float lineHeight = Engine::TextRenderer::Measure(TextTest::Settings("here", 1, 1)).y;
    EXPECT_NEAR(box.x, before, 1.5f);
    EXPECT_NEAR(box.width, word, 1.5f);
    EXPECT_NEAR(box.height, lineHeight, 0.5f);
    EXPECT_NEAR(box.yMax(), 60.0f, 0.5f);

    EXPECT_EQ(out.LinkAt(Center(box)), "shop");
    EXPECT_EQ(out.LinkAt({box.x - 3.0f, box.y + box.height / 2.0f}), "");   // on "Tap"
    EXPECT_EQ(out.LinkAt({box.xMax() + 3.0f, box.y + box.height / 2.0f}), "");  // on "now"
    EXPECT_EQ(out.LinkAt({box.x + 1.0f, box.y - 3.0f}), "");  // below the line
}

TEST(TextLink, LinkWrappingOverTwoLinesHasABoxOnEach) {
    // Wide enough for "aa bbbb" only: "cccc" wraps to the second line.
    const float width = Engine::TextRenderer::Measure(TextTest::Settings("aa bbbb", 1, 1)).x + 2.0f;
    const Engine::TextImage out = Engine::TextRenderer::Render(Rich("aa <link=\"L\">bbbb cccc</link> dd", width, 100.0f));
    ASSERT_EQ(out.links.size(), 1u);
    EXPECT_EQ(out.links[0].text, "bbbb cccc");
    const auto& boxes = out.links[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_GT(boxes[0].x, 5.0f);             // after "aa "
    EXPECT_NEAR(boxes[1].x, 0.0f, 0.5f);     // the second line starts with the link
    EXPECT_NEAR(boxes[0].y, boxes[1].yMax(), 0.5f);  // stacked, first line on top
    EXPECT_EQ(out.LinkAt(Center(boxes[0])), "L");
    EXPECT_EQ(out.LinkAt(Center(boxes[1])), "L");
    // Right of "cccc" on the second line is " dd": not the link.
    EXPECT_EQ(out.LinkAt({boxes[1].xMax() + 4.0f, Center(boxes[1]).y}), "");
    // Left of the link on the first line is "aa".
    EXPECT_EQ(out.LinkAt({1.0f, Center(boxes[0]).y}), "");
}

TEST(TextLink, BoxesFollowAlignmentAndStayInUiUnitsAtAnyScale) {
    Engine::TextSettings s = Rich("<link=a>first</link> <link=b>second</link>", 300.0f, 80.0f);
    s.alignment = Engine::TextAnchor::LowerRight;
    const Engine::TextImage one = Engine::TextRenderer::Render(s);
    s.pixelsPerUnit = 2.0f;
    const Engine::TextImage two = Engine::TextRenderer::Render(s);
    ASSERT_EQ(one.links.size(), 2u);
    ASSERT_EQ(two.links.size(), 2u);
    const Engine::Rect b1 = one.links[1].boxes.at(0);
    EXPECT_NEAR(b1.xMax(), 300.0f, 0.5f);  // right-aligned
    EXPECT_NEAR(b1.y, 0.0f, 0.5f);         // lower
    for (std::size_t k = 0; k < 2; ++k) {
        const Engine::Rect a = one.links[k].boxes.at(0);
        const Engine::Rect b = two.links[k].boxes.at(0);
        EXPECT_NEAR(a.x, b.x, 1.5f);
        EXPECT_NEAR(a.width, b.width, 1.5f);
        EXPECT_NEAR(a.y, b.y, 1.0f);
    }
    EXPECT_EQ(two.LinkAt(Center(two.links[0].boxes[0])), "a");
    EXPECT_EQ(two.LinkAt(Center(two.links[1].boxes[0])), "b");
}

TEST(TextLink, NestedLinkWinsInsideTheOuterOne) {
    const Engine::TextImage out =
        Engine::TextRenderer::Render(Rich("<link=outer>aaaa <link=inner>bbbb</link> cccc</link>", 400.0f, 40.0f));
    ASSERT_EQ(out.links.size(), 2u);
    const Engine::Rect inner = out.links[1].boxes.at(0);
    EXPECT_EQ(out.LinkAt(Center(inner)), "inner");
    EXPECT_EQ(out.LinkAt({1.0f, Center(inner).y}), "outer");
    EXPECT_EQ(out.links[0].text, "aaaa bbbb cccc");
}

}  // namespace
