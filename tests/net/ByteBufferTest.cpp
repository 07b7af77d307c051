/*
 * Pins the byte layout and the error behaviour of ByteBuffer, which is a writer when default
 * constructed and a reader when built from bytes. Numbers are written big-endian, and the int,
 * float and double readers match that, but ReadShort and ReadLong take the low byte first, so
 * those two do not give back what was written. Strings and blocks carry no length, so reading one
 * takes all the remaining bytes and it has to come last in a message. The table tests run small
 * lambdas against a new buffer per case, and the last test repeats the main paths through the
 * reflection registry.
 */
#include "net/ByteBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "net/BufferTypes.h"
#include "net/Utf8.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Orvane::IO::EndOfStreamError;
using Orvane::IO::MissingObjectError;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Runs the given writes on a new buffer and returns its contents, so no case sees bytes from
// another.
Bytes Written(const std::function<void(ByteBuffer&)>& write) {
    ByteBuffer buffer;
    write(buffer);
    return buffer.ToBytes();
}

// Copies the characters as raw bytes without checking them. Where char is signed, the conversion
// keeps the bit pattern, so the character C3 becomes 0xC3.
Bytes Utf8(std::string_view text) { return Bytes(text.begin(), text.end()); }

// std::function gives the lambdas one common type so that they fit in a table; the name appears in
// the failure message.
struct WriteCase {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
};

TEST(ByteBufferTest, WritesPutEveryPrimitiveBigEndianAndBlocksWithoutPrefix) {
    // The expected bytes follow from two's complement and IEEE 754. For example, -2.5 is -1.25
    // times 2 to the power 1: sign bit 1, biased exponent 127 + 1 = 128 and fraction 0.25 give
    // 0xC0200000.
    const std::vector<WriteCase> cases = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"short -2", [](ByteBuffer& b) { b.WriteShort(-2); }, {0xFF, 0xFE}},
        {"short 0x1234", [](ByteBuffer& b) { b.WriteShort(0x1234); }, {0x12, 0x34}},
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {0x00, 0x00, 0x00, 0x01}},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"int 0x01020304", [](ByteBuffer& b) { b.WriteInt(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"long -1", [](ByteBuffer& b) { b.WriteLong(-1); }, Bytes(8, 0xFF)},
        {"float 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"float -2.5", [](ByteBuffer& b) { b.WriteFloat(-2.5f); }, {0xC0, 0x20, 0x00, 0x00}},
        {"double 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"double -0.5", [](ByteBuffer& b) { b.WriteDouble(-0.5); }, {0xBF, 0xE0, 0, 0, 0, 0, 0, 0}},
        {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, {}},
        {"string", [](ByteBuffer& b) { b.WriteString("h\xC3\xA9"); }, {0x68, 0xC3, 0xA9}},
        {"bytes", [](ByteBuffer& b) { b.WriteBytes(Bytes{1, 0, 2}); }, {0x01, 0x00, 0x02}},
        {"empty bytes", [](ByteBuffer& b) { b.WriteBytes({}); }, {}},
        {"mixed", [](ByteBuffer& b) {
             // The three values are packed into 2 + 2 + 4 = 8 bytes, and nothing in them marks
             // where the text ends.
             b.WriteShort(7);
             b.WriteString("ab");
             b.WriteInt(-1);
         }, {0x00, 0x07, 'a', 'b', 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const WriteCase& c : cases) EXPECT_THAT(Written(c.write), ElementsAreArray(c.expected)) << c.name;
}

// Results are widened to 64 bits so that one table fits every width and still tells an unsigned
// 65535 from a signed -1.
struct IntegerReadCase {
    const char* name;
    Bytes data;
    std::function<std::int64_t(ByteBuffer&)> read;
    std::int64_t expected;
};

TEST(ByteBufferTest, IntegerReadsKeepTheirMixedByteOrders) {
    const auto readByte = [](ByteBuffer& b) -> std::int64_t { return b.ReadByte(); };
    const auto readShort = [](ByteBuffer& b) -> std::int64_t { return b.ReadShort(); };
    const auto readInt = [](ByteBuffer& b) -> std::int64_t { return b.ReadInt(); };
    const auto readLong = [](ByteBuffer& b) -> std::int64_t { return b.ReadLong(); };
    // For the little-endian readers, the short {0x01, 0x02} is 1 + 2 * 256 = 513, and a long whose
    // only set byte is the eighth holds 2 to the power 56, which is 72057594037927936.
    const std::vector<IntegerReadCase> cases = {
        {"byte", {0xFF}, readByte, 255},
        {"short little-endian", {0x01, 0x02}, readShort, 513},
        {"short unsigned", {0xFF, 0xFF}, readShort, 65535},
        {"short high byte second", {0x00, 0x80}, readShort, 32768},
        {"int big-endian", {0x00, 0x00, 0x00, 0x01}, readInt, 1},
        {"int signed", {0xFF, 0xFF, 0xFF, 0xFE}, readInt, -2},
        {"int order", {0x01, 0x02, 0x03, 0x04}, readInt, 0x01020304},
        {"long little-endian", {0, 0, 0, 0, 0, 0, 0, 1}, readLong, 72057594037927936},
        {"long low byte first", {1, 0, 0, 0, 0, 0, 0, 0}, readLong, 1},
        {"long signed", Bytes(8, 0xFF), readLong, -1},
        {"long order", {8, 7, 6, 5, 4, 3, 2, 1}, readLong, 0x0102030405060708},
    };
    for (const IntegerReadCase& c : cases) {
        ByteBuffer buffer(c.data);
        EXPECT_EQ(c.read(buffer), c.expected) << c.name;
        // ReadBytes returns whatever remains, so an empty result means the reader took the full
        // width and no less.
        EXPECT_TRUE(buffer.ReadBytes().empty()) << c.name << ": read exactly its width";
    }
}

TEST(ByteBufferTest, FloatReadsAreBigEndianAndKeepTheBitImage) {
    EXPECT_EQ(ByteBuffer(Bytes{0x3F, 0x80, 0x00, 0x00}).ReadFloat(), 1.0f);
    EXPECT_EQ(ByteBuffer(Bytes{0xC0, 0x20, 0x00, 0x00}).ReadFloat(), -2.5f);
    EXPECT_EQ(ByteBuffer(Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}).ReadDouble(), 1.0);
    EXPECT_EQ(ByteBuffer(Bytes{0xBF, 0xE0, 0, 0, 0, 0, 0, 0}).ReadDouble(), -0.5);

    // A signalling NaN with a payload survives both ways bit for bit.
    const Bytes nanFloat = {0x7F, 0xA0, 0x00, 0x01};
    // A NaN never compares equal, not even to itself, so the bit patterns are compared instead of
    // the values.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ByteBuffer(nanFloat).ReadFloat()), 0x7FA00001u);
    EXPECT_THAT(Written([&](ByteBuffer& b) { b.WriteFloat(ByteBuffer(nanFloat).ReadFloat()); }),
                ElementsAreArray(nanFloat));
    const Bytes nanDouble = {0x7F, 0xF4, 0, 0, 0, 0, 0, 0x2A};
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ByteBuffer(nanDouble).ReadDouble()), 0x7FF400000000002Aull);
    EXPECT_THAT(Written([&](ByteBuffer& b) { b.WriteDouble(ByteBuffer(nanDouble).ReadDouble()); }),
                ElementsAreArray(nanDouble));
}

TEST(ByteBufferTest, RoundTripsShowWhichReadersUseTheOppositeOrder) {
    ByteBuffer out;
    out.WriteShort(0x1234);
    out.WriteInt(-123456789);
    out.WriteLong(0x0102030405060708);
    out.WriteFloat(3.25f);
    out.WriteDouble(-1e300);
    // The stream holds no type tags, so the reads must follow the order of the writes: 2 + 4 + 8 +
    // 4 + 8 = 26 bytes.
    ByteBuffer in(out.ToBytes());
    // The bytes are 0x12 0x34; ReadShort takes the first as the low one, giving 0x34 * 256 + 0x12.
    EXPECT_EQ(in.ReadShort(), 0x3412);  // written big-endian, read little-endian
    EXPECT_EQ(in.ReadInt(), -123456789);
    EXPECT_EQ(in.ReadLong(), 0x0807060504030201);  // likewise
    EXPECT_EQ(in.ReadFloat(), 3.25f);
    EXPECT_EQ(in.ReadDouble(), -1e300);
    EXPECT_TRUE(in.ReadBytes().empty());
}

TEST(ByteBufferTest, StringsAndBlocksTakeEverythingThatIsLeft) {
    ByteBuffer out;
    out.WriteInt(42);
    // The text is 8 characters but 10 bytes, because the accented letter takes two and the last
    // character three. ReadString must return all the bytes left after the 4-byte int.
    out.WriteString("h\xC3\xA9llo \xE4\xB8\x96");
    ByteBuffer in(out.ToBytes());
    EXPECT_EQ(in.ReadInt(), 42);
    EXPECT_EQ(in.ReadString(), "h\xC3\xA9llo \xE4\xB8\x96");
    // With nothing left, the string and block reads return an empty result, whereas the
    // fixed-width reads raise an error.
    EXPECT_EQ(in.ReadString(), "");  // exhausted
    EXPECT_TRUE(in.ReadBytes().empty());

    ByteBuffer blocks(Bytes{9, 1, 2, 3});
    EXPECT_EQ(blocks.ReadByte(), 9);
    EXPECT_THAT(blocks.ReadBytes(), ElementsAreArray(Bytes{1, 2, 3}));
    EXPECT_TRUE(blocks.ReadBytes().empty());

    ByteBuffer empty(Bytes{});
    EXPECT_EQ(empty.ReadString(), "");
    EXPECT_TRUE(empty.ReadBytes().empty());
}

TEST(ByteBufferTest, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // A maximal subpart is the longest run that could still begin a valid sequence. F0 9F 98 is
    // such a run, so it gives one replacement before the A. In ED A0 80, A0 may not follow ED, so
    // ED is replaced alone and the other two bytes are strays, which gives three.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{0x61, 0xFF, 0x62}, "a" + r + "b"},
        {{0xC3}, r},                                        // truncated at the end
        {{0xE2, 0x82}, r},                                  // one subpart, one replacement
        {{0xE2, 0x28, 0xA1}, r + "(" + r},                  // the bad byte starts again
        {{0xC0, 0xAF}, r + r},                              // overlong lead
        {{0xED, 0xA0, 0x80}, r + r + r},                    // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, r + r + r + r},          // above U+10FFFF
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},     // valid four-byte sequence
        {{0xF0, 0x9F, 0x98, 0x41}, r + "A"},
        {{0x80, 0x80}, r + r},                              // stray continuations
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ByteBuffer(bytes).ReadString(), text);
        // Decoding the result again must change nothing; a malformed byte left in it would be
        // replaced on this second pass.
        EXPECT_EQ(Orvane::IO::DecodeUtf8Lossy(Utf8(text)), text) << "the result is valid UTF-8";
    }
}

TEST(ByteBufferTest, ToBytesSnapshotsAndWritingContinuesAfterIt) {
    ByteBuffer out;
    out.WriteByte(1);
    // The snapshot is a separate vector, so the later writes must not show up in it, as the last
    // check confirms.
    const Bytes first = out.ToBytes();
    EXPECT_EQ(out.ToBytes(), first);
    out.Flush();
    out.WriteShort(0x0203);
    EXPECT_THAT(out.ToBytes(), ElementsAreArray(Bytes{1, 2, 3}));
    EXPECT_THAT(first, ElementsAreArray(Bytes{1}));
}

struct ShortReadCase {
    const char* name;
    Bytes data;
    std::function<void(ByteBuffer&)> read;
};

TEST(ByteBufferTest, ReadingPastTheEndRaisesAndConsumesWhatWasThere) {
    // Each input is shorter than the value read from it. In the last case the short takes 2 of 5
    // bytes, which leaves 3 for a 4-byte int.
    const std::vector<ShortReadCase> cases = {
        {"byte", {}, [](ByteBuffer& b) { b.ReadByte(); }},
        {"short", {1}, [](ByteBuffer& b) { b.ReadShort(); }},
        {"int", {1, 2, 3}, [](ByteBuffer& b) { b.ReadInt(); }},
        {"long", {1, 2, 3, 4, 5, 6, 7}, [](ByteBuffer& b) { b.ReadLong(); }},
        {"float", {1, 2}, [](ByteBuffer& b) { b.ReadFloat(); }},
        {"double", {1, 2, 3, 4}, [](ByteBuffer& b) { b.ReadDouble(); }},
        {"int after a short", {1, 2, 3, 4, 5}, [](ByteBuffer& b) {
             b.ReadShort();
             b.ReadInt();
         }},
    };
    for (const ShortReadCase& c : cases) {
        ByteBuffer buffer(c.data);
        EXPECT_THROW(c.read(buffer), EndOfStreamError) << c.name;
        // A failed read does not put the partial bytes back, so a narrower read cannot pick them
        // up afterwards.
        EXPECT_TRUE(buffer.ReadBytes().empty()) << c.name << ": the available bytes were consumed";
        EXPECT_THROW(buffer.ReadByte(), EndOfStreamError) << c.name;
    }
}

TEST(ByteBufferTest, WrongModeAndUseAfterCloseRaiseMissingObject) {
    ByteBuffer reader(Bytes{1, 2, 3, 4});
    EXPECT_THROW(reader.WriteByte(1), MissingObjectError);
    EXPECT_THROW(reader.WriteString("x"), MissingObjectError);
    EXPECT_THROW(reader.ToBytes(), MissingObjectError);
    EXPECT_THROW(reader.Flush(), MissingObjectError);
    // The rejected calls did not move the read position, so the first byte is still next.
    EXPECT_EQ(reader.ReadByte(), 1) << "a failed write changes nothing";

    ByteBuffer writer;
    writer.WriteInt(5);
    EXPECT_THROW(writer.ReadByte(), MissingObjectError);
    EXPECT_THROW(writer.ReadString(), MissingObjectError);
    EXPECT_THROW(writer.ReadBytes(), MissingObjectError);
    // The rejected reads neither consumed nor added anything; the four bytes of the int are still
    // there.
    EXPECT_EQ(writer.ToBytes().size(), 4u);

    // After Close both modes behave alike: reads, writes, ToBytes, Flush and even a second Close
    // raise the same error.
    for (ByteBuffer* b : {&reader, &writer}) {
        b->Close();
        EXPECT_THROW(b->WriteByte(1), MissingObjectError);
        EXPECT_THROW(b->ReadByte(), MissingObjectError);
        EXPECT_THROW(b->ReadString(), MissingObjectError);
        EXPECT_THROW(b->ToBytes(), MissingObjectError);
        EXPECT_THROW(b->Flush(), MissingObjectError);
        EXPECT_THROW(b->Close(), MissingObjectError);
    }
}

// Scripts reach the buffer through the reflection registry; byte arrays are strings.
TEST(ByteBufferTest, ScriptSurfaceBuildsAndParsesMessages) {
    using Engine::Value;
    Engine::Registry& registry = Engine::Registry::Instance();
    RegisterByteBufferTypes(registry);
    RegisterByteBufferTypes(registry);  // idempotent
    const Engine::TypeInfo* type = registry.FindByScriptPath("Host.ByteBuffer");
    ASSERT_NE(type, nullptr);
    // Calls a method by its registered name, as a script would. An unknown name throws with that
    // name in the message, so a null method is never dereferenced.
    const auto call = [&](const Value& self, const char* name, std::vector<Value> args = {}) {
        const Engine::MethodInfo* method = type->FindMethod(name);
        if (!method) throw std::runtime_error(std::string("no method ") + name);
        return method->Call(self, args);
    };

    // A writer can be made in two ways, with no argument or with a single nil argument, and both
    // must behave the same.
    for (const std::vector<Value>& args : {std::vector<Value>{}, std::vector<Value>{Value()}}) {
        const Value out = type->Construct(args);
        call(out, "WriteShort", {Value(-2)});
        call(out, "WriteInt", {Value(1)});
        call(out, "WriteString", {Value("ok")});
        // The explicit length 8 is needed because the data contains zero bytes; built from the
        // literal alone, the string would stop at the first one.
        EXPECT_EQ(call(out, "ToBytes").AsString(), std::string("\xFF\xFE\x00\x00\x00\x01ok", 8));
    }

    // The ten bytes are a 2-byte short, a 4-byte int and four characters of text. The short is
    // read low byte first, so 01 02 gives 513, while the int is big-endian and gives 7.
    const Value in = type->Construct(std::vector<Value>{Value(std::string("\x01\x02\x00\x00\x00\x07rest", 10))});
    EXPECT_EQ(call(in, "ReadShort").AsInt(), 513);
    EXPECT_EQ(call(in, "ReadInt").AsInt(), 7);
    EXPECT_EQ(call(in, "ReadString").AsString(), "rest");
    try {
        // ReadString already took everything, so this read finds no bytes at all.
        call(in, "ReadInt");
        ADD_FAILURE() << "reading past the end must raise";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("end of the stream"));
    }
}

}  // namespace
