/*
 * Exercises the string builder from two sides: editing its text in place, and handing back an
 * already stored string object when the same text was built before. Sameness is judged by
 * comparing raw pointers from ToString, content by View or by reading the string itself. The
 * global buffer is static and outlives any one builder, so the fixture empties it before and after
 * each test; otherwise sizes and pointers would depend on which tests ran earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "foundation/BetterStringBuilder.h"

namespace {

using CustomDataStruct::BetterStringBuilder;
using BufferType = CustomDataStruct::BetterStringBuilderBufferType;

class BetterStringBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { BetterStringBuilder::Cleanup(); }
    void TearDown() override { BetterStringBuilder::Cleanup(); }

    // Clears before appending, so one builder can run through many texts in a loop. Whether the
    // result is a new object or a stored one depends on the buffer type b was made with.
    static BetterStringBuilder::SharedString Build(BetterStringBuilder& b, const std::string& text) {
        b.Clear();
        b.Append(text);
        return b.ToString();
    }
};

TEST_F(BetterStringBuilderTest, TheSameTextComesBackAsTheSameStringObject) {
    BetterStringBuilder local(16, 8, BufferType::LocalOnly);
    // The word is appended in other pieces the second time ("hel" + "lo", then "h" + "ello"), so a
    // match can come only from the finished text, not from how it was put together.
    local.Append("hel").Append("lo");
    const auto first = local.ToString();
    local.Clear();
    local.Append('h').Append("ello");
    EXPECT_EQ(local.ToString().get(), first.get());
    EXPECT_EQ(*first, "hello");
    // A part equal to a stored text is that text too.
    local.Clear();
    local.Append("[hello]");
    // The arguments are start and length: five characters from index 1 of "[hello]" leave out both
    // brackets.
    EXPECT_EQ(local.ToString(1, 5).get(), first.get());
    EXPECT_EQ(local.BufferSize(), 1) << "a part found in the buffer is not stored again";
    EXPECT_EQ(*local.ToString(0, 0), "");

    // Global buffer: builders share it; Both looks in its own buffer first, then the global one.
    BetterStringBuilder g1(16, 0, BufferType::GlobalOnly);
    BetterStringBuilder g2(16, 0, BufferType::GlobalOnly);
    const auto shared = Build(g1, "shared");
    EXPECT_EQ(Build(g2, "shared").get(), shared.get());
    // BufferSize counts the builder's own buffer only, so a GlobalOnly builder reports 0 even
    // after storing a text.
    EXPECT_EQ(g1.BufferSize(), 0);
    BetterStringBuilder both(16, 4, BufferType::Both);
    EXPECT_EQ(Build(both, "shared").get(), shared.get());
    EXPECT_EQ(both.BufferSize(), 0) << "a global hit is not copied into the local buffer";
    // A LocalOnly builder never sees the global strings.
    EXPECT_NE(Build(local, "shared").get(), shared.get());
}

TEST_F(BetterStringBuilderTest, BuffersKeepAtMostAThousandStrings) {
    BetterStringBuilder b(16, 4, BufferType::Both);
    // Every text is different, so each round adds one entry to both buffers and the loop ends with
    // both exactly full.
    for (int i = 0; i < BetterStringBuilder::POOL_SIZE_LIMIT; ++i) Build(b, "t" + std::to_string(i));
    EXPECT_EQ(b.BufferSize(), 1000);
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 1000);

    const auto extra = Build(b, "one more");
    EXPECT_EQ(*extra, "one more");
    EXPECT_EQ(b.BufferSize(), 1000);
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 1000);
    const auto again = Build(b, "one more");
    EXPECT_EQ(*again, "one more");
    // extra still owns its string here, so a newly made one cannot land on the same address and
    // the pointers are a fair test.
    EXPECT_NE(again.get(), extra.get()) << "a text past the cap is not kept";
    // The kept ones still come back.
    const auto early = Build(b, "t7");
    EXPECT_EQ(Build(b, "t7").get(), early.get());

    // ClearBuffer empties only this builder's own buffer; the global one needs the static Cleanup
    // below. Both must go before "after" is built, or the later count of 1 would not hold.
    b.ClearBuffer();
    EXPECT_EQ(b.BufferSize(), 0);
    BetterStringBuilder::Cleanup();
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 0);
    // After the global clean-up a global builder keeps working and starts a new buffer.
    const auto fresh = Build(b, "after");
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 1);
    EXPECT_EQ(Build(b, "after").get(), fresh.get());
}

TEST_F(BetterStringBuilderTest, AppendFormatReplacesOnlyTheGivenPlaceholders) {
    struct Case {
        std::string format;
        std::vector<std::string> args;
        std::string expected;
    };
    // Only an exact {n} with a given argument is replaced. Doubled braces are no escape: in
    // "{{0}}" the inner {0} becomes x and the outer pair stays, giving "{x}". Format suffixes,
    // inner spaces, a missing closing brace and numbers without an argument are copied as they
    // are.
    const std::vector<Case> cases = {
        {"a{0}b{3}", {"x"}, "axb{3}"},
        {"{0}{1}", {"x"}, "x{1}"},
        {"{2}{1}{0}", {"a", "b", "c"}, "cba"},
        {"{{0}}", {"x"}, "{x}"},
        {"{0:D2}|{0,5}|{ 0}", {"x"}, "{0:D2}|{0,5}|{ 0}"},
        {"end{0", {"x"}, "end{0"},
        {"{0}{0}", {"ab"}, "abab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        BetterStringBuilder b;
        // Only one or three arguments are handled. A case with another count would append nothing
        // and fail against its expected text, so a new count needs its own line here.
        if (c.args.size() == 1) b.AppendFormat(c.format, c.args[0]);
        if (c.args.size() == 3) b.AppendFormat(c.format, c.args[0], c.args[1], c.args[2]);
        EXPECT_EQ(b.View(), c.expected);
    }
    BetterStringBuilder numbers;
    // The double dash is the separator followed by the minus sign of -3.
    numbers.AppendFormat("{0}-{1}={2}", std::int64_t{7}, std::int64_t{-3}, std::int64_t{10});
    EXPECT_EQ(numbers.View(), "7--3=10");
    // These pin the text form of script values: true is written "True" with a capital, and a nil
    // value adds nothing between the brackets.
    const std::vector<Engine::Value> values{Engine::Value(true), Engine::Value(2.5), Engine::Value()};
    BetterStringBuilder objects;
    objects.AppendFormat("{0} {1} [{2}]", values);
    EXPECT_EQ(objects.View(), "True 2.5 []");
}

TEST_F(BetterStringBuilderTest, LoopShiftAndWrapRotateAndReverseTheRange) {
    struct Case {
        int start, end, shift;
        std::string expected;
    };
    // Both ends are inclusive and a positive shift moves right: 1..3 by 1 turns "bcd" into "dbc",
    // giving "adbce". The shift wraps at the range length, so on five characters 6 acts as 1, -6
    // as -1 and 5 changes nothing.
    const std::vector<Case> cases = {
        {0, 4, 1, "eabcd"}, {0, 4, -1, "bcdea"}, {0, 4, 6, "eabcd"}, {0, 4, -6, "bcdea"},
        {0, 4, 5, "abcde"}, {0, 4, 0, "abcde"},  {1, 3, 1, "adbce"}, {2, 2, 3, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " by " + std::to_string(c.shift));
        BetterStringBuilder b;
        b.Append("abcde");
        b.LoopShift(c.start, c.end, c.shift);
        EXPECT_EQ(b.View(), c.expected);
    }
    BetterStringBuilder b;
    b.Append("abcde");
    // Wrap reverses the inclusive range, so "bcd" becomes "dcb" and the outer letters stay.
    b.Wrap(1, 3);
    EXPECT_EQ(b.View(), "adcbe");
    // The last valid index of "abcde" is 4, so an end of 5 is refused rather than cut short.
    EXPECT_THROW(b.LoopShift(3, 5, 1), Engine::ArgumentError);
    EXPECT_THROW(b.Wrap(-1, 2), Engine::ArgumentError);
}

TEST_F(BetterStringBuilderTest, CaseChangeTouchesAsciiLettersOnly) {
    BetterStringBuilder b;
    b.Append("Ab\xC3\x87-\xC3\xBC z9");  // "AbÇ-ü z9" in UTF-8
    b.ToLower();
    EXPECT_EQ(b.View(), "ab\xC3\x87-\xC3\xBC z9");
    b.ToUpper();
    EXPECT_EQ(b.View(), "AB\xC3\x87-\xC3\xBC Z9");
}

TEST_F(BetterStringBuilderTest, RangesOutsideTheTextAreRefused) {
    BetterStringBuilder b;
    b.Append("abc");
    // Start 2 plus length 2 reaches 4 in a text of 3; a range must fit completely, even when its
    // start is valid.
    EXPECT_THROW(b.ToString(2, 2), Engine::ArgumentError);
    EXPECT_THROW(b.TryGetFromBuffer(-1, 1), Engine::ArgumentError);
    EXPECT_THROW(b.PartEquals("c", 3, 1), Engine::ArgumentError);
    EXPECT_THROW(b.Remove(1, 3), Engine::ArgumentError);
    EXPECT_THROW(b.Insert(4, "x"), Engine::ArgumentError);
    EXPECT_THROW(b.At(3), Engine::ArgumentError);
    EXPECT_THROW(b.Replace("", "x"), Engine::ArgumentError);
    char out[2] = {};
    // The text does have three characters; it is the two-element destination that cannot take
    // them.
    EXPECT_THROW(b.CopyTo(0, out, 0, 3), Engine::ArgumentError);
    // None of the refused calls may leave a partial edit behind.
    EXPECT_EQ(b.View(), "abc");
}

TEST_F(BetterStringBuilderTest, EditingFormsWorkOnTheText) {
    BetterStringBuilder b;
    // The uint8_t must come out as the number 200, not as a character, and the second argument
    // after 3.14159 is the number of decimals.
    b.Append(true).Append(' ').Append(std::uint8_t{200}).Append(' ').Append(-5).Append(' ').Append(3.14159, 2);
    EXPECT_EQ(b.View(), "True 200 -5 3.14");
    b.Clear().Append("aXbXc");
    // The range 0, 3 covers "aXb". The second X sits at index 3 of the original text, just
    // outside, and stays although the first replacement makes the text longer.
    b.Replace("X", "--", 0, 3);
    EXPECT_EQ(b.View(), "a--bXc") << "only occurrences inside the range";
    // Inserting "+" twice at index 1 gives "a++--bXc"; removing the first character then leaves
    // "++--bXc".
    b.Insert(1, "+", 2).Remove(0, 1);
    EXPECT_EQ(b.View(), "++--bXc");
    EXPECT_TRUE(b.PartEquals("--b", 2, 3));
    // Compares the whole builder with seven characters of the other string from index 1, skipping
    // the x at both ends.
    EXPECT_TRUE(b.Equals("x++--bXcx", 1, 7));
    BetterStringBuilder same;
    same.Append("++--bXc");
    EXPECT_TRUE(b.Equals(same));
    b.SetLength(2);
    EXPECT_EQ(b.View(), "++");
}

}  // namespace
