/*
 * Feeds short JSON texts to Engine::ParseJson and checks either the typed number node that comes
 * back or the error text and offset. The first test covers reading: which kind a literal gets, and
 * whether its value and sign are exact. The second covers refusal, where the parse returns false
 * and fills in the message and position.
 */
#include "engine/templates/JsonNode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using Engine::JsonNode;
using Kind = JsonNode::Kind;

// Numbers read to the exact nearest value (the compiler's reading of the same literal), also
// where RapidJSON's own full-precision reader crashed or read past the text.
TEST(JsonNodeTest, NumbersReadExactlyFromTheirText) {
    struct Case {
        std::string text;
        Kind kind;
        double value;  // for Int and BigUInt: compared after conversion
    };
    // This is 4e-349, far below the smallest denormal double (about 4.94e-324), so it rounds to
    // zero after a long run of digits.
    const std::string tiny = "0." + std::string(348, '0') + "4";
    const Case cases[] = {
        {"44444.44444444444444444e-344", Kind::Float, 0.0},  // below the smallest double
        {tiny, Kind::Float, 0.0},
        {"-1e-400", Kind::Float, -0.0},
        {"2.2250738585072011e-308", Kind::Float, 2.2250738585072011e-308},
        {"4.9406564584124654e-324", Kind::Float, 4.9406564584124654e-324},
        {"1.7976931348623157e308", Kind::Float, DBL_MAX},
        {"0.1", Kind::Float, 0.1},
        {"-0.0", Kind::Float, -0.0},
        {"123456789012345678901234567890", Kind::Float, 123456789012345678901234567890.0},
        {"-9223372036854775808", Kind::Int, -9223372036854775808.0},
        {"9223372036854775807", Kind::Int, 9223372036854775807.0},
        {"9223372036854775808", Kind::BigUInt, 9223372036854775808.0},
        {"18446744073709551616", Kind::Float, 18446744073709551616.0},
        {"-9223372036854775809", Kind::Float, -9223372036854775809.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        JsonNode root;
        std::string error;
        std::size_t offset = 0;
        ASSERT_TRUE(Engine::ParseJson("[" + c.text + "]", root, error, offset)) << error;
        const JsonNode& n = root.items().at(0);
        EXPECT_EQ(c.kind, n.kind());
        EXPECT_EQ(c.value, n.AsDouble());
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(c.value), std::signbit(n.AsDouble()));
    }
    JsonNode root;
    std::string error;
    std::size_t offset = 0;
    // As doubles, 9223372036854775807 and 9223372036854775808 are both 2^63, so the table cannot
    // tell them apart. The integer accessors check the last digit.
    ASSERT_TRUE(Engine::ParseJson("[9223372036854775807, 18446744073709551615]", root, error, offset));
    EXPECT_EQ(std::numeric_limits<std::int64_t>::max(), root.items()[0].AsInt());
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), root.items()[1].AsBigUInt());
}

TEST(JsonNodeTest, NumbersThatDoNotReadNameTheProblemAndOffset) {
    struct Case {
        const char* text;
        const char* error;
        std::size_t offset;
    };
    // The prefix {"v": is six characters with its space, so offset 6 is the value's first
    // character. For "1." the offset is 8, where a digit was due.
    const Case cases[] = {
        {R"({"v": 1.8e308})", "Number too big", 6},
        {R"({"v": 1e400})", "Number too big", 6},
        {R"({"v": 17976931348623159e292})", "Number too big", 6},  // past the largest after rounding
        {R"({"v": NaN})", "Invalid value", 6},
        {R"({"v": NaNe88})", "Invalid value", 6},
        {R"({"v": 1.})", "Miss fraction", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonNode root;
        std::string error;
        std::size_t offset = 0;
        EXPECT_FALSE(Engine::ParseJson(c.text, root, error, offset));
        EXPECT_THAT(error, ::testing::HasSubstr(c.error));
        EXPECT_EQ(c.offset, offset);
    }
}

}  // namespace
