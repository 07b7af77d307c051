// The Lua "pb" module in a bare Lua state: byte-exact encodings, decode errors, the int64
// and default-value option matrices, round trips, loading, introspection, hooks and the
// submodules. Cases are Lua snippets whose results are checked here.
#include "script/modules/pb/LuaPb.h"

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/LuaStateMemory.h"
#include "support/TempDir.h"

namespace {

namespace gp = google::protobuf;

// Compiles .proto texts (in import order) into a serialized FileDescriptorSet, as
// `protoc -o out.pb --include_imports` would write it.
std::string DescriptorSet(const std::vector<std::pair<std::string, std::string>>& files) {
    // The pool keeps each built file, so a later file can import an earlier one by its name. This
    // is why the input has to come in import order.
    gp::DescriptorPool pool;
    gp::FileDescriptorSet set;
    for (const auto& [name, text] : files) {
        gp::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
        gp::io::Tokenizer tokenizer(&input, nullptr);
        gp::compiler::Parser parser;
        gp::FileDescriptorProto proto;
        EXPECT_TRUE(parser.Parse(&tokenizer, &proto)) << name;
        // The parser does not know the file's name; without setting it here, imports could not
        // find the file in the pool.
        proto.set_name(name);
        const gp::FileDescriptor* file = pool.BuildFile(proto);
        EXPECT_NE(file, nullptr) << name;
        // The copy is taken from the built descriptor, not from the parser's output, because
        // building resolves the type names: a field declared as Inner then refers to .game.Inner
        // and says whether it is a message or an enum.
        if (file != nullptr) file->CopyTo(set.add_file());
    }
    return set.SerializeAsString();
}

// Field numbers are chosen for their bytes. suit is 16, the first number whose tag needs two
// bytes: 16 << 3 is 128, written 80 01. Packed and Unpacked hold the same values in the two wire
// forms of a repeated field, and maybe in WithOptional belongs to an implied oneof called _maybe,
// which shows up in the decoded tables.
const char* const kGameProto = R"(
syntax = "proto3";
package game;
enum Suit { SUIT_NONE = 0; HEARTS = 1; SPADES = 2; }
message Packed { repeated int32 values = 1; }
message Unpacked { repeated int32 values = 2 [packed = false]; }
message Inner { int32 a = 1; }
message Holder { Inner inner = 1; repeated Inner list = 2; }
message Scalars {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4; sint32 s32 = 5; sint64 s64 = 6;
  fixed32 f32 = 7; fixed64 f64 = 8; sfixed32 sf32 = 9; sfixed64 sf64 = 10; bool b = 11;
  float f = 12; double d = 13; string s = 14; bytes by = 15; Suit suit = 16;
  repeated Suit suits = 17;
}
message Int64s { int64 i = 1; uint64 u = 2; fixed64 f = 3; sint64 s = 4; }
message WithMap { map<string, int32> scores = 1; map<int64, Inner> by_id = 2; map<int32, Suit> suits = 3; }
message WithOneof { oneof choice { int32 num = 1; string text = 2; Inner inner = 3; } int32 other = 4; }
message WithOptional { optional int32 maybe = 1; int32 plain = 2; }
message Outer {
  message Middle { message Leaf { string name = 1; } Leaf leaf = 1; }
  Middle middle = 1;
  repeated Middle.Leaf leaves = 2;
}
message Node { int32 value = 1; Node next = 2; }
message Small3 { int32 n = 1; string s = 2; Suit suit = 3; repeated int32 list = 4; Inner inner = 5; oneof o { int32 oa = 6; } }
)";

// The proto2 side: declared defaults, extensions, an enum whose first value is 1, and repeated
// fields that are unpacked unless marked otherwise. The default of big lies outside 32 bits and
// raw holds a control byte, so that printing and int64 options are tested on defaults as well.
const char* const kLegacyProto = R"(
syntax = "proto2";
package legacy;
enum Color { RED = 1; GREEN = 2; BLUE = 3; }
message Sub { optional int32 x = 1 [default = 3]; }
message Defaults {
  optional int32 count = 1 [default = 7];
  optional string name = 2 [default = "anon"];
  optional bool on = 3 [default = true];
  optional double ratio = 4 [default = 0.5];
  optional Color color = 5 [default = GREEN];
  optional int32 plain = 6;
  repeated int32 list = 7;
  optional Sub sub = 8;
  optional int64 big = 9 [default = -5000000000];
  optional bytes raw = 10 [default = "a\001b"];
}
message Base { optional int32 id = 1; extensions 100 to 200; }
extend Base { optional string note = 100; repeated int32 tags = 101; }
message Zero { optional int32 z = 1; optional string s = 2; repeated int32 p = 3 [packed = true]; }
)";

// Canonical text of a Lua value (tables with sorted keys) for comparisons.
const char* const kLuaHelpers = R"(
pb = require "pb"
hex = pb.tohex
function dump(v)
  local t = type(v)
  if t == "string" then return string.format("%q", v) end
  if t ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    if type(a) ~= type(b) then return type(a) < type(b) end
    return a < b
  end)
  local parts, n = {}, #v
  for i = 1, n do parts[i] = dump(v[i]) end
  for _, k in ipairs(keys) do
    if math.type(k) ~= "integer" or k < 1 or k > n then parts[#parts + 1] = tostring(k) .. "=" .. dump(v[k]) end
  end
  return "{" .. table.concat(parts, ",") .. "}"
end
-- raw contents | what the metatable's __index provides
function view(v)
  local mt = getmetatable(v)
  return dump(v) .. "|" .. (mt and dump(mt.__index) or "nil")
end
)";

// Lets the unique_ptr close the state even when a test ends early through an ASSERT; closing also
// runs the finalizers of objects still held in Lua.
struct LuaClose {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Each test gets a new Lua state with both schemas loaded, so nothing leaks from one test to
// another. Within a test the state lives on between snippets: options, hooks, cleared types and
// Lua globals set by one Eval are still there for the next, so the order of the calls matters.
class PbModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua_.reset(Orvane::NewPooledLuaState());  // as the host makes its script states
        L = lua_.get();
        luaL_openlibs(L);
        // Registers the module under its name without making it a global. The helper script then
        // finds it through require and sets the global `pb` that the snippets use.
        luaL_requiref(L, "pb", luaopen_pb, 0);
        // luaL_requiref leaves the module on the stack; popping it keeps the stack level as it
        // was.
        lua_pop(L, 1);
        ASSERT_EQ(Run(kLuaHelpers).error, "");
        const std::string set = DescriptorSet({{"game.proto", kGameProto}, {"legacy.proto", kLegacyProto}});
        // The length is passed along because the serialized set is binary and may hold zero bytes.
        lua_pushlstring(L, set.data(), set.size());
        lua_setglobal(L, "schema");
        // assert passes on what it was given, so the count of 2 shows that load succeeded and
        // returned a second value, the position where reading stopped.
        ASSERT_EQ(Eval("return select('#', assert(pb.load(schema)))"), "2");
    }

    // An empty `error` stands for success; `values` is filled just in that case.
    struct Result {
        std::vector<std::string> values;
        std::string error;
    };

    // Runs a chunk; its results as tostring texts, or the error message.
    Result Run(const std::string& code) {
        Result r;
        // What lies above this level belongs to the chunk. Both exits go back to it, so repeated
        // calls do not let the stack grow.
        const int base = lua_gettop(L);
        // The chunk name "=test" makes Lua report positions as "test:1:", which some expected
        // messages contain. Compile errors and runtime errors take the same path.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            const char* message = lua_tostring(L, -1);
            // lua_tostring gives null when the error value is a table or another value that is
            // neither string nor number.
            r.error = message != nullptr ? message : "(non-string error)";
            lua_settop(L, base);
            return r;
        }
        for (int i = base + 1; i <= lua_gettop(L); ++i) {
            std::size_t len = 0;
            // Pushes the text as an extra value, so it has to be popped before the next index is
            // read. With the length, results containing zero bytes are kept whole.
            const char* s = luaL_tolstring(L, i, &len);
            r.values.emplace_back(s, len);
            lua_pop(L, 1);
        }
        lua_settop(L, base);
        return r;
    }

    // The first result of a chunk that must succeed.
    std::string Eval(const std::string& code) {
        const Result r = Run(code);
        EXPECT_EQ(r.error, "") << code;
        // A chunk without results gives "(none)", which tells it apart from one that returned an
        // empty string.
        return r.values.empty() ? "(none)" : r.values.front();
    }

    // All results joined with " ", for chunks returning several values.
    std::string EvalAll(const std::string& code) {
        const Result r = Run(code);
        EXPECT_EQ(r.error, "") << code;
        std::string joined;
        // The separator depends on what has been joined so far, so an empty first result leaves no
        // space behind it. No result at all and one empty string both give "", whereas nil
        // followed by "" gives "nil " with a trailing space.
        for (const auto& v : r.values) joined += (joined.empty() ? "" : " ") + v;
        return joined;
    }

    // The error of a chunk that must fail.
    std::string ErrorOf(const std::string& code) {
        const Result r = Run(code);
        // The returned text is empty if the chunk succeeded, so a search for a message in it fails
        // as well.
        EXPECT_NE(r.error, "") << "no error from: " << code;
        return r.error;
    }

    std::unique_ptr<lua_State, LuaClose> lua_;
    // Borrowed from `lua_`, which owns the state; it must not be closed through this pointer.
    lua_State* L = nullptr;
};

// A pair of texts that is mostly a Lua chunk and its result. Some tests use it otherwise: for
// expected error texts, for .proto sources with their messages, or for a type name with the table
// to encode.
struct Case {
    const char* code;
    const char* expected;
};

TEST_F(PbModuleTest, EncodesByteExact) {
    // A tag is the field number times 8 plus the wire type: field 1 with bytes is 0A, field 2 as
    // varint is 10. A list ends at its first nil, so {1, nil, 3} writes just the 1. A negative
    // int32 is extended to 64 bits and takes ten bytes, while sint32 maps -1 to 1 and needs one.
    // For u32, -1 and 4294967295 are the same 32 bits and give the same bytes.
    const Case cases[] = {
        {"return hex(pb.encode('game.Packed', {values = {1, 2, 3}}))", "0A 03 01 02 03"},
        {"return hex(pb.encode('game.Unpacked', {values = {1, 2, 3}}))", "10 01 10 02 10 03"},
        {"return hex(pb.encode('game.Packed', {values = {}}))", ""},
        {"return hex(pb.encode('game.Packed', {values = {1, nil, 3}}))", "0A 01 01"},
        {"return hex(pb.encode('game.Holder', {inner = {}}))", "0A 00"},
        {"return hex(pb.encode('game.Holder', {list = {{}, {a = 1}}}))", "12 00 12 02 08 01"},
        // proto3 zeros are left out; oneof members and proto3 optional fields are not.
        {"return hex(pb.encode('game.Scalars', {i32 = 0, s = '', b = false, suit = 'SUIT_NONE', d = 0.0, by = ''}))", ""},
        {"return hex(pb.encode('game.WithOneof', {num = 0}))", "08 00"},
        {"return hex(pb.encode('game.WithOptional', {maybe = 0, plain = 0}))", "08 00"},
        // proto2 writes every present field.
        {"return hex(pb.encode('legacy.Zero', {z = 0, s = ''}))", "08 00 12 00"},
        {"return hex(pb.encode('legacy.Zero', {p = {1, 2}}))", "1A 02 01 02"},
        // Integer encodings.
        {"return hex(pb.encode('game.Scalars', {i32 = -1}))", "08 FF FF FF FF FF FF FF FF FF 01"},
        {"return hex(pb.encode('game.Scalars', {u32 = 4294967295}))", "18 FF FF FF FF 0F"},
        {"return hex(pb.encode('game.Scalars', {u32 = -1}))", "18 FF FF FF FF 0F"},
        {"return hex(pb.encode('game.Scalars', {s32 = -1}))", "28 01"},
        {"return hex(pb.encode('game.Scalars', {s32 = 1}))", "28 02"},
        {"return hex(pb.encode('game.Scalars', {s32 = -2147483648}))", "28 FF FF FF FF 0F"},
        {"return hex(pb.encode('game.Scalars', {s64 = -2}))", "30 03"},
        {"return hex(pb.encode('game.Scalars', {f32 = 1}))", "3D 01 00 00 00"},
        {"return hex(pb.encode('game.Scalars', {sf32 = -2}))", "4D FE FF FF FF"},
        {"return hex(pb.encode('game.Scalars', {f64 = 1}))", "41 01 00 00 00 00 00 00 00"},
        {"return hex(pb.encode('game.Scalars', {f = 1.5}))", "65 00 00 C0 3F"},
        {"return hex(pb.encode('game.Scalars', {d = -2}))", "69 00 00 00 00 00 00 00 C0"},
        {"return hex(pb.encode('game.Scalars', {s = 'hi'}))", "72 02 68 69"},
        {"return hex(pb.encode('game.Scalars', {suit = 'SPADES'}))", "80 01 02"},
        {"return hex(pb.encode('game.Scalars', {suit = 5}))", "80 01 05"},
        {"return hex(pb.encode('game.Scalars', {suits = {'HEARTS', 2, '#1'}}))", "8A 01 03 01 02 01"},
        // Accepted spellings of numbers; any truthy value is a true bool.
        {"return hex(pb.encode('game.Scalars', {i32 = '12'}))", "08 0C"},
        {"return hex(pb.encode('game.Scalars', {i32 = '#-1'}))", "08 FF FF FF FF FF FF FF FF FF 01"},
        {"return hex(pb.encode('game.Scalars', {i32 = '#0x10'}))", "08 10"},
        {"return hex(pb.encode('game.Scalars', {i32 = 3.0}))", "08 03"},
        {"return hex(pb.encode('game.Scalars', {d = '0.5'}))", "69 00 00 00 00 00 00 E0 3F"},
        {"return hex(pb.encode('game.Scalars', {b = 0}))", "58 01"},
        // Maps: entries carry key and value; keys that are not fields are ignored.
        {"return hex(pb.encode('game.WithMap', {scores = {a = 1}, junk = 5}))", "0A 05 0A 01 61 10 01"},
        {"return hex(pb.encode('game.WithMap', {by_id = {[7] = {}}}))", "12 04 08 07 12 00"},
        // Extensions are fields of the extended type.
        {"return hex(pb.encode('legacy.Base', {id = 1, note = 'n'}))", "08 01 A2 06 01 6E"},
    };
    Eval("pb.option 'encode_order'");  // several fields: a fixed order to compare against
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, EncodeOptionsWriteDefaultsAndFixedOrder) {
    // The zeros are written because they are present in the table; fields that the table lacks
    // stay out even with this option on.
    EXPECT_EQ(Eval("pb.option 'encode_default_values' pb.option 'encode_order' return hex(pb.encode('game.Scalars', {i32 = 0, s = ''}))"),
              "08 00 72 00");
    // Options stay set in the database, so the first one has to be taken back explicitly. The same
    // zero then vanishes from the output again.
    EXPECT_EQ(Eval("pb.option 'no_encode_default_values' return hex(pb.encode('game.Scalars', {i32 = 0}))"), "");
    // Schema (field number) order and sorted map keys, whatever the table's history.
    EXPECT_EQ(Eval(R"(
        pb.option 'encode_order'
        local t = {}
        t.s = 'x'; t.i32 = 1; t.suit = 'HEARTS'; t.u32 = 2
        local m = {scores = {}}
        for _, k in ipairs({'d', 'b', 'c', 'a'}) do m.scores[k] = 1 end
        return hex(pb.encode('game.Scalars', t)) .. ' | ' .. hex(pb.encode('game.WithMap', m)))"),
              "08 01 18 02 72 01 78 80 01 01 | 0A 05 0A 01 61 10 01 0A 05 0A 01 62 10 01 0A 05 0A 01 63 10 01 "
              "0A 05 0A 01 64 10 01");
}

// Worked lengths: the name has 300 bytes, written AC 02. Its tag and length add 3, so Leaf has 303
// bytes (AF 02), Middle 306 (B2 02) and the whole message 309. A one-byte gap left for a length
// would have to be widened here at both outer levels, moving the body already written.
TEST_F(PbModuleTest, LongNestedValuesGetMultiByteLengths) {
    // Lengths above 127 take two bytes; the nested lengths are patched after the body.
    EXPECT_EQ(Eval(R"(
        local name = string.rep('x', 300)
        local bytes = pb.encode('game.Outer', {middle = {leaf = {name = name}}})
        local back = pb.decode('game.Outer', bytes)
        return hex(bytes:sub(1, 9)) .. ' ' .. #bytes .. ' ' .. tostring(back.middle.leaf.name == name))"),
              "0A B2 02 0A AF 02 0A AC 02 309 true");
}

TEST_F(PbModuleTest, EncodeErrorsNameTheFieldAndKind) {
    // Covers the places where an encode can fail: the type lookup, the top-level argument, single
    // fields, list elements, and map keys, which are reported under the name 'key'. An enum's name
    // is not accepted as a message type. The table that contains itself has to end in the nesting
    // limit, since following it would not end.
    const Case cases[] = {
        {"pb.encode('game.Nope', {})", "type 'game.Nope' does not exists"},
        {"pb.encode('game.Suit', {})", "type 'game.Suit' does not exists"},
        {"pb.encode('game.Scalars', 5)", "table expected, got number"},
        {"pb.encode('game.Scalars', {s = 5})", "string expected for field 's', got number"},
        {"pb.encode('game.Scalars', {by = {}})", "string expected for field 'by', got table"},
        {"pb.encode('game.Scalars', {i32 = 'x'})", "number expected for field 'i32', got string"},
        {"pb.encode('game.Scalars', {i64 = true})", "number expected for field 'i64', got boolean"},
        {"pb.encode('game.Scalars', {i32 = 1.5})", "integer expected for field 'i32', got number"},
        {"pb.encode('game.Scalars', {d = 'abc'})", "number expected for field 'd', got string"},
        {"pb.encode('game.Scalars', {i32 = 1 << 40})", "number out of 32-bit range for field 'i32'"},
        {"pb.encode('game.Scalars', {suit = 'CLUBS'})", "unknown enum value 'CLUBS' for field 'suit'"},
        {"pb.encode('game.Holder', {inner = 5})", "table expected for field 'inner', got number"},
        {"pb.encode('game.Packed', {values = 1})", "table expected for field 'values', got number"},
        {"pb.encode('game.Packed', {values = {1, 'x'}})", "number expected for field 'values', got string"},
        {"pb.encode('game.WithMap', {scores = {[1] = 1}})", "string expected for field 'key', got number"},
        {"local t = {}; t.next = t; pb.encode('game.Node', t)", "message nesting too deep"},
        {"pb.encode('game.Scalars', {}, {})", "pb.Buffer expected"},
    };
    // The message is searched as a part, because Lua puts a position in front of it. The second
    // ErrorOf is evaluated just when the check fails.
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.code).find(c.expected), std::string::npos) << c.code << " -> " << ErrorOf(c.code);
}

TEST_F(PbModuleTest, DecodeErrorsAreRaisedWithTheirOffset) {
    // Offsets count from 1 and point at the item that could not be read: after the tag '\8' a
    // missing value is at offset 2. Inside a nested message they still count from the start of the
    // whole input, as in '\10\2\8\255', where the broken varint is at 4. The bytes are decimal Lua
    // escapes: '\151\3' is 407, field 50 with wire type 7, and '\163\3' is 419, the start of group
    // 52.
    const Case cases[] = {
        {"pb.decode('game.Nope', '')", "type 'game.Nope' does not exists"},
        {"pb.decode('game.Scalars', '\\8')", "invalid varint value at offset 2"},
        {"pb.decode('game.Scalars', '\\255')", "invalid varint value at offset 1"},
        {"pb.decode('game.Scalars', '\\8' .. string.rep('\\255', 10) .. '\\1')", "invalid varint value at offset 2"},
        {"pb.decode('game.Scalars', '\\61\\1\\0')", "invalid fixed32 value at offset 2"},
        {"pb.decode('game.Scalars', '\\65\\1')", "invalid fixed64 value at offset 2"},
        {"pb.decode('game.Scalars', '\\114\\5hi')", "un-finished bytes (len 5 at offset 2)"},
        {"pb.decode('game.Scalars', '\\114\\255')", "invalid bytes length at offset 2"},
        {"pb.decode('game.Scalars', '\\13\\0\\0\\0\\0')",
         "type mismatch for field 'i32' at offset 1, varint expected for type int32, got 32bit"},
        {"pb.decode('game.Holder', '\\8\\1')",
         "type mismatch for field 'inner' at offset 1, bytes expected for type message, got varint"},
        {"pb.decode('game.Holder', '\\10\\3\\8')", "un-finished bytes (len 3 at offset 2)"},
        {"pb.decode('game.Holder', '\\10\\2\\8\\255')", "invalid varint value at offset 4"},
        {"pb.decode('game.Packed', '\\10\\2\\1\\255')", "invalid varint value at offset 4"},
        {"pb.decode('game.Inner', '\\151\\3')", "invalid wire type 7 at offset 1"},
        {"pb.decode('game.Inner', '\\0')", "invalid tag at offset 1"},
        {"pb.decode('game.Inner', '\\164\\3')", "unexpected group end at offset 1"},
        {"pb.decode('game.Inner', '\\163\\3\\8\\1')", "un-finished group at offset 1"},
        {"pb.decode('game.Inner', {})", "string, pb.slice or pb.buffer expected"},
        {"pb.decode('game.Inner', '', 5)", "table expected"},
        {R"(local buffer = require 'pb.buffer'
            local bytes = ''
            for i = 1, 101 do bytes = buffer.pack('v s', 0x12, bytes) end
            pb.decode('game.Node', bytes))",
         "message nesting too deep"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.code).find(c.expected), std::string::npos) << c.code << " -> " << ErrorOf(c.code);
}

TEST_F(PbModuleTest, DecodeSkipsUnknownFieldsAndAcceptsBothRepeatedForms) {
    // The group in the first row contains '\8\1', which outside of it would set a to 1. The result
    // stays 5, so a skipped group must be passed over as a whole and not read as fields of the
    // message. Packed and unpacked input are both accepted for a repeated field, whatever its
    // declaration says, and even mixed in one message.
    const Case cases[] = {
        // Unknown varint, bytes, fixed and group fields around a known one.
        {"return dump(pb.decode('game.Inner', '\\152\\3\\1\\8\\5\\162\\3\\2hi\\165\\3\\0\\0\\0\\0\\163\\3\\8\\1\\164\\3'))", "{a=5}"},
        {"return dump(pb.decode('game.Packed', pb.fromhex('08 01 08 02 0A 02 03 04')))", "{values={1,2,3,4}}"},
        {"return dump(pb.decode('game.Unpacked', pb.fromhex('12 02 01 02 10 03')))", "{values={1,2,3}}"},
        // A later scalar wins; a missing map value is its zero value.
        {"return dump(pb.decode('game.Inner', '\\8\\1\\8\\2'))", "{a=2}"},
        {"return dump(pb.decode('game.WithMap', pb.fromhex('0A 03 0A 01 61')).scores)", "{a=0}"},
        {"return dump(pb.decode('game.WithMap', pb.fromhex('12 02 08 05')).by_id)", "{5={a=0}}"},
        {"return dump(pb.decode('game.WithMap', pb.fromhex('1A 00')).suits)", "{0=\"SUIT_NONE\"}"},
        // Empty input and no input decode to the defaults.
        {"return dump(pb.decode('game.Inner'))", "{a=0}"},
        {"return dump(pb.decode('legacy.Sub', ''))", "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

// Tables of repeated fields are sized from the run of values that starts them and map entries
// are read key-then-value directly: values further on, other entry layouts and repeated keys
// still decode completely.
TEST_F(PbModuleTest, RepeatedValuesApartAndMapEntriesInAnyLayoutDecodeCompletely) {
    // In the map row the key 'a' comes twice with 1 and then 9, and the later entry wins. 'b'
    // arrives with its value ahead of its key, and the entry for 'c' has an extra field 4 (tag
    // 20), which must be skipped without losing the entry.
    const Case cases[] = {
        // list (2) values before and after a singular field (1), the last one empty.
        {"return dump(pb.decode('game.Holder', pb.fromhex('12 02 08 01 0A 02 08 07 12 02 08 02 12 00')))",
         "{inner={a=7},list={{a=1},{a=2},{a=0}}}"},
        // suits (17): packed, then a scalar, then packed again and one unpacked value.
        {"local t = pb.decode('game.Scalars', pb.fromhex('8A 01 01 01 08 05 8A 01 02 02 01 88 01 02'))"
         " return dump(t.suits) .. ' ' .. t.i32",
         "{\"HEARTS\",\"SPADES\",\"HEARTS\",\"SPADES\"} 5"},
        // scores (1) entries: key first; value first; a repeated key (the later wins); an unknown
        // field inside an entry; between them a suits (3) entry.
        {"local t = pb.decode('game.WithMap', pb.fromhex('0A 05 0A 01 61 10 01 1A 04 08 01 10 02 0A 05 10 03 0A 01 62'"
         " .. '0A 05 0A 01 61 10 09 0A 07 0A 01 63 10 04 20 07')) return dump(t.scores) .. ' ' .. dump(t.suits)",
         "{a=9,b=3,c=4} {\"SPADES\"}"},
        // A message-valued entry, and one whose value has the wrong wire type.
        {"return dump(pb.decode('game.WithMap', pb.fromhex('12 06 08 07 12 02 08 03')).by_id)", "{7={a=3}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    // Tag 15 is field 2 with the 32-bit wire type, where the int32 value needs a varint. The type
    // is checked ahead of the value, so the complaint is the mismatch and not the missing four
    // bytes.
    EXPECT_NE(ErrorOf("pb.decode('game.WithMap', pb.fromhex('0A 04 0A 01 61 15'))").find("type mismatch"), std::string::npos);
}

// Passing a table reuses that very table and returns it, which r == t proves. Merging goes one
// level deep: `extra` disappears, because inner is a new table rather than the old one updated.
TEST_F(PbModuleTest, DecodeIntoAGivenTable) {
    // Scalars overwritten, repeated fields appended, sub-messages replaced, other keys kept.
    EXPECT_EQ(Eval(R"(
        local t = {keep = true, i32 = 9, suits = {'HEARTS'}}
        local r = pb.decode('game.Scalars', pb.encode('game.Scalars', {i32 = 1, suits = {'SPADES'}}), t)
        local h = {inner = {a = 1, extra = true}}
        pb.decode('game.Holder', pb.encode('game.Holder', {inner = {a = 2}}), h)
        return tostring(r == t) .. ' ' .. t.i32 .. ' ' .. dump(t.suits) .. ' ' .. tostring(t.keep) .. ' ' .. dump(h.inner))"),
              "true 1 {\"HEARTS\",\"SPADES\"} true {a=2}");
}

TEST_F(PbModuleTest, Int64Matrix) {
    // Each value given in three spellings must encode the same, and decode in each mode.
    struct Value {
        const char* name;
        const char* spellings;  // Lua expressions, comma separated
    };
    // The '#' prefix writes an integer as text, decimal or hexadecimal, and so reaches the
    // unsigned values above Lua's own integer range. 2^63 is also given as a float, and 2^64-1
    // also as '#-1', because what counts is the 64-bit pattern.
    const Value values[] = {
        {"INT64_MIN", "math.mininteger, '#-9223372036854775808', '#-0x8000000000000000'"},
        {"-1", "-1, '#-1', '#-0x1'"},
        {"2^32", "4294967296, '#4294967296', '#0x100000000'"},
        {"2^63", "'#9223372036854775808', '#0x8000000000000000', 9223372036854775808.0"},
        {"2^64-1", "'#18446744073709551615', '#0xFFFFFFFFFFFFFFFF', '#-1'"},
    };
    // Expected decodes: per value, per mode (number, string, hexstring), signed / unsigned.
    const char* const signedDecodes[5][3] = {
        {"-9223372036854775808", "#-9223372036854775808", "#-0x8000000000000000"},
        {"-1", "-1", "-1"},
        {"4294967296", "#4294967296", "#0x100000000"},
        {"-9223372036854775808", "#-9223372036854775808", "#-0x8000000000000000"},
        {"-1", "-1", "-1"},
    };
    // Number mode still shows negative values for the upper half of the range, because a Lua
    // integer is signed. The text modes give the true unsigned value instead, so -1 reads as
    // #18446744073709551615.
    const char* const unsignedDecodes[5][3] = {
        {"-9223372036854775808", "#9223372036854775808", "#0x8000000000000000"},
        {"-1", "#18446744073709551615", "#0xFFFFFFFFFFFFFFFF"},
        {"4294967296", "#4294967296", "#0x100000000"},
        {"-9223372036854775808", "#9223372036854775808", "#0x8000000000000000"},
        {"-1", "#18446744073709551615", "#0xFFFFFFFFFFFFFFFF"},
    };
    const char* const modes[3] = {"int64_as_number", "int64_as_string", "int64_as_hexstring"};
    struct FieldCase {
        const char* field;
        bool isUnsigned;
    };
    const FieldCase fields[] = {{"i", false}, {"u", true}, {"f", true}, {"s", false}};
    for (int v = 0; v < 5; ++v) {
        for (const auto& f : fields) {
            // Builds a chunk that encodes the three spellings and compares their hex. The second
            // result is there just for the failure message.
            const std::string encodeAll = std::string("local out = {} for _, x in ipairs({") + values[v].spellings +
                                          "}) do out[#out + 1] = hex(pb.encode('game.Int64s', {" + f.field +
                                          " = x})) end return out[1] == out[2] and out[2] == out[3], out[1]";
            const Result r = Run(encodeAll);
            ASSERT_EQ(r.error, "") << encodeAll;
            EXPECT_EQ(r.values.at(0), "true") << values[v].name << " " << f.field << " " << r.values.at(1);
            for (int m = 0; m < 3; ++m) {
                // Sets the mode anew on each pass, since it persists. The spellings go into one
                // table constructor: the first becomes the field's value, and the other two land
                // at keys 1 and 2, which are no fields and are ignored.
                const std::string decode = std::string("pb.option '") + modes[m] +
                                           "' local x = pb.decode('game.Int64s', pb.encode('game.Int64s', {" +
                                           f.field + " = " + values[v].spellings + "})) return x." + f.field;
                const char* expected = f.isUnsigned ? unsignedDecodes[v][m] : signedDecodes[v][m];
                EXPECT_EQ(Eval(decode), expected) << values[v].name << " " << f.field << " " << modes[m];
            }
        }
    }
    // Back to plain numbers after the loop, which leaves the hexstring mode on.
    Eval("pb.option 'int64_as_number' pb.option 'encode_order'");
    // The wire forms of -1 for each type.
    EXPECT_EQ(Eval("return hex(pb.encode('game.Int64s', {i = -1, u = -1, f = -1, s = -1}, nil))"),
              Eval("return hex(pb.pack('game.Int64s', -1, -1, -1, -1))"));
    // int64 and uint64 take the ten-byte varint, fixed64 its eight bytes after tag 19, and sint64
    // the single byte 01, since zigzag maps -1 to 1.
    EXPECT_EQ(Eval("return hex(pb.pack('game.Int64s', -1, -1, -1, -1))"),
              "08 FF FF FF FF FF FF FF FF FF 01 10 FF FF FF FF FF FF FF FF FF 01 19 FF FF FF FF FF FF FF FF 20 01");
    // Numbers that fit no 64-bit pattern are refused.
    EXPECT_NE(ErrorOf("pb.encode('game.Int64s', {i = '#18446744073709551616'})").find("number expected for field 'i'"),
              std::string::npos);
    // In Lua 2^64 is a float, whole but beyond 64 bits, so it is refused by another check than the
    // '#' text above.
    EXPECT_NE(ErrorOf("pb.encode('game.Int64s', {i = 2^64})").find("integer expected for field 'i'"), std::string::npos);
}

TEST_F(PbModuleTest, DefaultValuesMatrix) {
    // Keys are in sorted order, as dump prints them, so this text can be compared directly.
    const char* const proto2 = "{big=-5000000000,color=\"GREEN\",count=7,name=\"anon\",on=true,ratio=0.5,raw=\"a\\1b\"}";
    struct Row {
        const char* options;
        const char* type;
        std::string expected;
    };
    // The text before the bar is what the decoded table holds itself, the text after it what its
    // metatable supplies. Without options, proto3 messages are filled in and proto2 messages stay
    // empty. In metatable mode the empty list is still put into the message itself, so each
    // message has a list of its own. For the row with sub, the extra text goes in before the
    // closing brace, where its sorted place after raw is. The oneof member oa does not appear in
    // any row.
    const std::vector<Row> rows = {
        {"", "game.Small3", "{list={},n=0,s=\"\",suit=\"SUIT_NONE\"}|nil"},
        {"", "legacy.Defaults", "{}|nil"},
        {"use_default_values", "legacy.Defaults", std::string(proto2) + "|nil"},
        {"use_default_values", "game.Small3", "{list={},n=0,s=\"\",suit=\"SUIT_NONE\"}|nil"},
        {"use_default_metatable", "legacy.Defaults", std::string("{}|") + proto2},
        {"use_default_metatable", "game.Small3", "{list={}}|{n=0,s=\"\",suit=\"SUIT_NONE\"}"},
        {"no_default_values", "game.Small3", "{}|nil"},
        {"no_default_values decode_default_array", "game.Small3", "{list={}}|nil"},
        {"decode_default_array", "legacy.Defaults", "{list={}}|nil"},
        {"use_default_values decode_default_message", "legacy.Defaults",
         std::string(proto2).insert(std::string(proto2).size() - 1, ",sub={x=3}") + "|nil"},
        {"decode_default_message", "game.Small3", "{inner={a=0},list={},n=0,s=\"\",suit=\"SUIT_NONE\"}|nil"},
        // A recursive type is not expanded into itself.
        {"decode_default_message", "game.Node", "{value=0}|nil"},
        {"enum_as_value", "game.Small3", "{list={},n=0,s=\"\",suit=0}|nil"},
        {"use_default_values int64_as_string", "legacy.Defaults",
         "{big=\"#-5000000000\",color=\"GREEN\",count=7,name=\"anon\",on=true,ratio=0.5,raw=\"a\\1b\"}|nil"},
    };
    for (const auto& row : rows) {
        // Each row starts from a new database, as options of the row before would otherwise still
        // apply. The new one is empty, so the schema has to be loaded again.
        std::string code = "pb.state(nil) assert(pb.load(schema)) ";
        std::string options = row.options;
        for (std::size_t start = 0; start < options.size();) {
            // Splits the list at spaces. For the last word find gives npos; substr then takes the
            // rest of the text, and `start` is set to the size to end the loop. An empty list does
            // not enter the loop at all.
            const std::size_t end = options.find(' ', start);
            code += "pb.option '" + options.substr(start, end - start) + "' ";
            start = end == std::string::npos ? options.size() : end + 1;
        }
        code += std::string("return view(pb.decode('") + row.type + "', ''))";
        EXPECT_EQ(Eval(code), row.expected) << row.options << " " << row.type;
    }
    // Present values override defaults; in metatable mode absent ones read through.
    EXPECT_EQ(Eval("pb.state(nil) assert(pb.load(schema)) pb.option 'use_default_metatable' "
                   "local t = pb.decode('legacy.Defaults', pb.encode('legacy.Defaults', {count = 1})) "
                   "return t.count .. ' ' .. t.name .. ' ' .. rawlen(t)"),
              "1 anon 0");
}

TEST_F(PbModuleTest, DefaultsTablesCanBeReadAndReplaced) {
    EXPECT_EQ(Eval("return dump(pb.defaults('game.Small3'))"), "{n=0,s=\"\",suit=\"SUIT_NONE\"}");
    // The given table replaces the defaults as a whole: s and suit are gone from the result, not
    // just n changed. The list is still created, since it does not come from this table.
    EXPECT_EQ(Eval("pb.defaults('game.Small3', {n = 42}) return dump(pb.decode('game.Small3', ''))"), "{list={},n=42}");
    // Passing nil drops the replacement, and the schema's own value for n comes back.
    EXPECT_EQ(Eval("pb.defaults('game.Small3', nil) return pb.decode('game.Small3', '').n"), "0");
    // The names '*array' and '*map' stand for the tables made for repeated and map fields. What is
    // set there becomes the metatable of those tables, so scripts can recognise them.
    EXPECT_EQ(Eval(R"(
        local arrays, maps = {}, {}
        pb.defaults('*array', arrays)
        pb.defaults('*map', maps)
        local t = pb.decode('game.WithMap', pb.encode('game.WithMap', {scores = {a = 1}}))
        local p = pb.decode('game.Packed', pb.encode('game.Packed', {values = {1}}))
        return tostring(getmetatable(t.scores) == maps and getmetatable(p.values) == arrays))"),
              "true");
    EXPECT_NE(ErrorOf("pb.defaults('game.Nope')").find("type not found"), std::string::npos);
}

TEST_F(PbModuleTest, RoundTrips) {
    // Here the first text is the type and the second the table to encode, not a chunk and its
    // result.
    const Case cases[] = {
        {"game.WithMap", "{scores = {a = 1, b = -2}, by_id = {[5] = {a = 1}, [-1] = {}}, suits = {[1] = 'HEARTS', [2] = 7}}"},
        {"game.WithOneof", "{text = 'hi', other = 3}"},
        {"game.WithOneof", "{inner = {a = 4}}"},
        {"game.WithOptional", "{maybe = 0}"},
        {"game.WithOptional", "{plain = 5}"},
        {"game.Outer", "{middle = {leaf = {name = 'x'}}, leaves = {{name = 'a'}, {name = 'b'}}}"},
        {"legacy.Base", "{id = 1, note = 'n', tags = {1, 2}}"},
        {"game.Scalars", "{suit = 9, suits = {'HEARTS', 12}, i32 = -5, s64 = math.mininteger, f = 0.25, by = '\\0\\1'}"},
        {"game.Node", "{value = 1, next = {value = 2, next = {value = 3}}}"},
    };
    // Runs parallel to the cases above, so both lists must keep the same length and order. A oneof
    // adds its own name with the chosen member (choice="text") and leaves the other members unset.
    // The same holds for maybe: given as 0 it comes back with _maybe="maybe", and left out it gets
    // no default. Enum numbers without a name, such as 9 or 12, stay numbers.
    const char* const expected[] = {
        "{by_id={-1={a=0},5={a=1}},scores={a=1,b=-2},suits={\"HEARTS\",7}}",
        "{choice=\"text\",other=3,text=\"hi\"}",
        "{choice=\"inner\",inner={a=4},other=0}",
        "{_maybe=\"maybe\",maybe=0,plain=0}",
        "{plain=5}",
        "{leaves={{name=\"a\"},{name=\"b\"}},middle={leaf={name=\"x\"}}}",
        "{id=1,note=\"n\",tags={1,2}}",
        ("{b=false,by=\"\\0\\1\",d=0.0,f=0.25,f32=0,f64=0,i32=-5,i64=0,s=\"\",s32=0,s64=-9223372036854775808,"
         "sf32=0,sf64=0,suit=9,suits={\"HEARTS\",12},u32=0,u64=0}"),
        "{next={next={value=3},value=2},value=1}",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string code = std::string("return dump(pb.decode('") + cases[i].code + "', pb.encode('" +
                                 cases[i].code + "', " + cases[i].expected + ")))";
        EXPECT_EQ(Eval(code), expected[i]) << cases[i].expected;
    }
    // Comes last because enum_as_value would turn the enum names expected above into numbers.
    EXPECT_EQ(Eval("pb.option 'enum_as_value' return dump(pb.decode('game.Scalars', pb.encode('game.Scalars', "
                   "{suit = 'SPADES', suits = {'HEARTS', 7}})).suits) .. ' ' .. pb.decode('game.Scalars', "
                   "pb.encode('game.Scalars', {suit = 'SPADES'})).suit"),
              "{1,7} 2");
}

TEST_F(PbModuleTest, LoadProtoCompilesTextAndReportsTheLine) {
    // The second argument is the name the text is stored under, and it is what the import in the
    // next snippet refers to. A negative int32 in y shows that compiled text encodes like a loaded
    // descriptor set.
    EXPECT_EQ(EvalAll(R"(
        pb.option 'encode_order'
        local ok = pb.loadproto([[
            syntax = "proto3";
            package lp;
            message Point { int32 x = 1; int32 y = 2; }
        ]], "point.proto")
        return ok, hex(pb.encode('lp.Point', {x = 1, y = -1})))"),
              "true 08 01 10 FF FF FF FF FF FF FF FF FF 01");
    // Imports resolve to files loaded before, by name.
    EXPECT_EQ(EvalAll(R"(
        local ok, err = pb.loadproto([[
            syntax = "proto3";
            import "point.proto";
            package lp2;
            message Line { lp.Point from = 1; lp.Point to = 2; }
        ]], "line.proto")
        return ok, err, dump(pb.decode('lp2.Line', pb.encode('lp2.Line', {from = {x = 1}}))))"),
              "true nil {from={x=1,y=0}}");
    const Case errors[] = {
        {"syntax = \"proto3\";\nmessage A {\n  int32 x = ;\n}\n", "bad.proto:3:13: Expected field number."},
        {"syntax = \"proto3\";\n\nmessage B {\n  Missing m = 1;\n}\n", "bad.proto:4:3: \"Missing\" is not defined."},
        {"import \"nowhere.proto\";\nmessage C {}\n", "bad.proto:1:1: Import \"nowhere.proto\" was not found or had errors."},
    };
    for (const auto& e : errors) {
        // The source travels as a Lua global, so its quotes and line breaks need no escaping
        // inside the chunk.
        lua_pushstring(L, e.code);
        lua_setglobal(L, "text");
        EXPECT_EQ(EvalAll("local ok, err = pb.loadproto(text, 'bad.proto') return ok, err"),
                  std::string("false ") + e.expected);
    }
    EXPECT_EQ(Eval("return pb.type('B')"), "(none)");  // nothing of a failed file is loaded
}

TEST_F(PbModuleTest, LoadAndLoadFileReportWhereReadingStopped) {
    // The second result is the 1-based position behind what was read, so empty input succeeds at 1
    // and a full read ends at the size plus one.
    EXPECT_EQ(EvalAll("return pb.load('')"), "true 1");
    EXPECT_EQ(EvalAll("return pb.load(schema)"), Eval("return 'true ' .. (#schema + 1)"));
    EXPECT_EQ(EvalAll("return pb.load('\\10\\200')"), "false 1");   // a file record longer than the data
    EXPECT_EQ(EvalAll("return pb.load('\\10\\2\\10\\5')"), "false 1");  // a file whose name runs past it
    // A stray byte behind a complete set makes the result false, and the position then tells where
    // the good part ended.
    EXPECT_EQ(EvalAll("return pb.load(schema .. '\\255')"), Eval("return 'false ' .. (#schema + 1)"));

    TestSupport::TempDir dir("pb-load");
    const std::string set = DescriptorSet({{"extra.proto", "syntax = \"proto3\"; package extra; message E { string s = 1; }"}});
    // The stream is a temporary and closes at the end of this statement, so the file is fully
    // written before Lua opens it.
    std::ofstream(dir("extra.pb"), std::ios::binary) << set;
    lua_pushstring(L, dir("extra.pb").c_str());
    lua_setglobal(L, "path");
    lua_pushstring(L, dir("missing.pb").c_str());
    lua_setglobal(L, "missing");
    EXPECT_EQ(EvalAll("return pb.loadfile(path)"), "true " + std::to_string(set.size() + 1));
    EXPECT_EQ(EvalAll("return pb.type('extra.E')"), ".extra.E E message");
    // A file that cannot be opened gives nil and a message, in the style of Lua's io functions,
    // and raises no error.
    EXPECT_EQ(EvalAll("return pb.loadfile(missing)"), "nil " + dir("missing.pb") + ": No such file or directory");
}

TEST_F(PbModuleTest, Introspection) {
    // Type names work with and without the leading dot and come back with it. A field is described
    // by name, number, type, default value and label, followed by the oneof's name and index if it
    // is in one; nil stands where no default is declared. Unknown names give no results at all,
    // not nil, which is why "" is expected. A map field's entry type can be looked up like a
    // declared one.
    const Case cases[] = {
        {"return pb.type('game.Outer.Middle.Leaf')", ".game.Outer.Middle.Leaf Leaf message"},
        {"return pb.type('.game.Outer.Middle.Leaf')", ".game.Outer.Middle.Leaf Leaf message"},
        {"return pb.type('game.Suit')", ".game.Suit Suit enum"},
        {"return pb.type('game.WithMap.ScoresEntry')", ".game.WithMap.ScoresEntry ScoresEntry map"},
        {"return pb.type('game.Missing')", ""},
        {"return pb.field('game.WithOneof', 'text')", "text 2 string nil optional choice 1"},
        {"return pb.field('game.WithOneof', 4)", "other 4 int32 nil optional"},
        {"return pb.field('game.WithOptional', 'maybe')", "maybe 1 int32 nil optional _maybe 1"},
        {"return pb.field('game.Packed', 'values')", "values 1 int32 nil packed"},
        {"return pb.field('game.Unpacked', 'values')", "values 2 int32 nil repeated"},
        {"return pb.field('game.Holder', 'inner')", "inner 1 .game.Inner nil optional"},
        {"return pb.field('legacy.Defaults', 'count')", "count 1 int32 7 optional"},
        {"return pb.field('legacy.Zero', 'p')", "p 3 int32 nil packed"},
        {"return pb.field('legacy.Base', 'note')", "note 100 string nil optional"},
        {"return pb.field('game.Inner', 'zzz')", ""},
        {"return pb.enum('game.Suit', 'SPADES')", "2"},
        {"return pb.enum('game.Suit', 1)", "HEARTS"},
        {"return pb.enum('game.Suit', 9)", ""},
        {"local n = {} for name, number in pb.fields('game.Suit') do n[#n + 1] = name .. '=' .. number end "
         "return table.concat(n, ',')",
         "SUIT_NONE=0,HEARTS=1,SPADES=2"},
        {"local n = {} for name, number, t, d, label in pb.fields('game.Holder') do n[#n + 1] = name .. number .. t .. label end "
         "return table.concat(n, ',')",
         "inner1.game.Inneroptional,list2.game.Innerrepeated"},
        {"local n = 0 local seen for name, base, kind in pb.types() do n = n + 1 "
         "if name == '.legacy.Color' then seen = base .. kind end end return seen, n > 20",
         "Colorenum true"},
        {"return pb.unpack('game.Scalars', pb.pack('game.Scalars', 1, 2, 3))", nullptr},
    };
    for (const auto& c : cases) {
        // A null expectation has to be skipped, because comparing a std::string with a null
        // pointer is undefined.
        if (c.expected == nullptr) continue;
        EXPECT_EQ(EvalAll(c.code), c.expected) << c.code;
    }
    // pack takes values in the order of the field numbers and may be given fewer than there are
    // fields; unpack still yields a value for u64, its zero.
    EXPECT_EQ(EvalAll("local a, b, c, d = pb.unpack('game.Scalars', pb.pack('game.Scalars', 1, 2, 3)) return a, b, c, d"),
              "1 2 3 0");
}

TEST_F(PbModuleTest, ClearingTypesAndFields) {
    // With its one field removed, Inner encodes to nothing and pb.field gives no result, so the
    // joined text is empty.
    EXPECT_EQ(EvalAll("pb.clear('game.Inner', 'a') return hex(pb.encode('game.Inner', {a = 1})), pb.field('game.Inner', 'a')"), "");
    // A cleared type is gone, and fields referring to it are neither written nor read.
    EXPECT_EQ(EvalAll("pb.clear('game.Inner') return pb.type('game.Inner'), hex(pb.encode('game.Holder', {inner = {a = 1}}))"),
              "nil ");
    EXPECT_NE(ErrorOf("pb.encode('game.Inner', {})").find("does not exists"), std::string::npos);
    EXPECT_EQ(EvalAll("pb.clear() return pb.type('game.Holder')"), "");
    // Loading the schema again after everything was cleared is enough to get the types back.
    EXPECT_EQ(EvalAll("assert(pb.load(schema)) return pb.type('game.Inner')"), ".game.Inner Inner message");
}

TEST_F(PbModuleTest, StatesAreSeparateDatabases) {
    // pb.state(nil) puts in an empty database and returns the one it replaces; pb.state(first)
    // switches back and returns the other. Types and options both belong to the database:
    // enum_as_value is set on the first, so the same bytes give 'HEARTS' in the new one and 1
    // after switching back.
    EXPECT_EQ(EvalAll(R"(
        local first = pb.state()
        pb.option 'enum_as_value'
        local previous = pb.state(nil)
        local fresh = pb.type('game.Inner')
        assert(pb.load(schema))
        local inFresh = pb.decode('game.Scalars', pb.encode('game.Scalars', {suit = 'HEARTS'})).suit
        local second = pb.state(first)
        local inFirst = pb.decode('game.Scalars', pb.encode('game.Scalars', {suit = 'HEARTS'})).suit
        return previous == first, fresh, inFresh, second ~= first, inFirst, tostring(first):match('^pb.State'))"),
              "true nil HEARTS true 1 pb.State");
    EXPECT_NE(ErrorOf("pb.state(5)").find("pb.State expected"), std::string::npos);
    EXPECT_NE(ErrorOf("pb.option 'no_such_thing'").find("invalid option"), std::string::npos);
}

TEST_F(PbModuleTest, DecodeAndEncodeHooks) {
    // A registered hook does nothing until enable_hooks is on, which is why `off` is still 2. A
    // hook that returns nothing keeps the table, including changes made to it (2 becomes 20); one
    // that returns a value puts that value in its place. It runs for single and for repeated
    // messages. Setting a new hook returns the old one, and nil removes it.
    EXPECT_EQ(EvalAll(R"(
        pb.hook('game.Inner', function(t) t.a = t.a * 10 end)
        pb.hook('game.Suit', function(v) return 'suit:' .. v end)
        local bytes = pb.encode('game.Holder', {inner = {a = 2}, list = {{a = 3}}})
        local off = pb.decode('game.Holder', bytes).inner.a
        pb.option 'enable_hooks'
        local h = pb.decode('game.Holder', bytes)
        local s = pb.decode('game.Scalars', pb.encode('game.Scalars', {suit = 'SPADES'})).suit
        local old = pb.hook('game.Inner', function() return 'replaced' end)
        local r = pb.decode('game.Holder', bytes).inner
        pb.hook('game.Inner', nil)
        return off, h.inner.a, h.list[1].a, s, type(old), r, pb.decode('game.Holder', bytes).inner.a)"),
              "2 20 30 suit:SPADES function replaced 2");
    // Encode hooks have a switch of their own. The hook runs ahead of the type check, so a bare 5
    // is turned into {a = 5} and then encodes, while the same call fails with the switch off. For
    // enums it can map a private name such as 'TOP' to a real one.
    EXPECT_EQ(EvalAll(R"(
        pb.encode_hook('game.Inner', function(v) if type(v) == 'number' then return {a = v} end end)
        pb.encode_hook('game.Suit', function(v) if v == 'TOP' then return 'SPADES' end end)
        local before = pcall(pb.encode, 'game.Holder', {inner = 5})
        pb.option 'enable_enchooks'
        return before, hex(pb.encode('game.Holder', {inner = 5})), hex(pb.encode('game.Scalars', {suit = 'TOP'})))"),
              "false 0A 02 08 05 80 01 02");
    EXPECT_NE(ErrorOf("pb.hook('game.Nope', print)").find("type not found"), std::string::npos);
    // Even a call without a function looks the type up first and fails if it is unknown.
    EXPECT_NE(ErrorOf("pb.encode_hook('game.Nope')").find("type not found"), std::string::npos);
}

TEST_F(PbModuleTest, HookErrorsAndSchemaChangesInHooksLeaveTheStateUsable) {
    // A hook may not change the database under a running decode; the refusal is an
    // ordinary error and afterwards loads work again.
    EXPECT_NE(ErrorOf("pb.option 'enable_hooks' pb.hook('game.Inner', function() pb.clear() end) "
                      "pb.decode('game.Holder', pb.encode('game.Holder', {inner = {a = 1}}))")
                  .find("cannot change during encode or decode"),
              std::string::npos);
    // The hook's own error reaches the caller unchanged. That pb.clear and pb.load work right
    // afterwards shows that a decode which ends in an error lifts its ban on schema changes.
    EXPECT_EQ(Eval("pb.hook('game.Inner', function() error('boom') end) "
                   "local ok, err = pcall(pb.decode, 'game.Holder', pb.encode('game.Holder', {inner = {a = 1}})) "
                   "pb.hook('game.Inner', nil) pb.clear() assert(pb.load(schema)) return err"),
              "test:1: boom");
    // An encode into a buffer that fails leaves the buffer as it was, and unlocked.
    EXPECT_EQ(EvalAll(R"(
        local buffer = require 'pb.buffer'
        local b = buffer.new('ab')
        pb.option 'enable_enchooks'
        pb.encode_hook('game.Inner', function(v) b:pack('v', 1) end)
        local ok, err = pcall(pb.encode, 'game.Holder', {inner = {a = 1}}, b)
        pb.encode_hook('game.Inner', nil)
        b:pack('v', 1)
        return ok, err, b:tohex())"),
              "false test:5: pb.buffer is in use by pb.encode 61 62 01");
    // Hooks may encode and decode themselves (nested calls get their own output).
    EXPECT_EQ(Eval(R"(
        pb.option 'enable_hooks'
        pb.hook('game.Inner', function(t) t.copy = pb.tohex(pb.encode('game.Inner', {a = t.a + 1})) end)
        return pb.decode('game.Holder', pb.encode('game.Holder', {inner = {a = 1}})).inner.copy)"),
              "08 02");
}

TEST_F(PbModuleTest, HexHelpers) {
    EXPECT_EQ(Eval("return hex('\\0\\1\\171\\255')"), "00 01 AB FF");
    // The range works like string.sub: from byte 2 to the second last, both included.
    EXPECT_EQ(Eval("return hex('abcdef', 2, -2)"), "62 63 64 65");
    // Spaces and colons between digit pairs are passed over, and lower-case digits are accepted.
    EXPECT_EQ(Eval("return pb.fromhex('0a 03:01 ff') == '\\10\\3\\1\\255'"), "true");
    EXPECT_NE(ErrorOf("pb.fromhex('ABC')").find("odd number of hex digits"), std::string::npos);
}

TEST_F(PbModuleTest, BufferModule) {
    // Each letter of a format writes one value, and spaces do not count. v writes a plain varint
    // (150 is 96 01) and s puts a length first, while c writes the bytes alone. Brackets put the
    // length of what they enclose in front of it: in 'v(v(c))' the inner part has 3 bytes, and
    // with its tag and length the outer one has 5. An encode into a buffer appends and returns
    // that buffer, so two messages end up one after the other.
    const Case cases[] = {
        {"local b = buffer.new() b:pack('v s', 150, 'hi') return b:tohex()", "96 01 02 68 69"},
        {"return hex(buffer.pack('i j u', -1, -1, 4294967295))", "FF FF FF FF FF FF FF FF FF 01 01 FF FF FF FF 0F"},
        {"return hex(buffer.pack('d q f F', 1, 2, 1.5, -2))",
         "01 00 00 00 02 00 00 00 00 00 00 00 00 00 C0 3F 00 00 00 00 00 00 00 C0"},
        {"return hex(buffer.pack('x y X Y I J U b b', 1, -1, 1, -1, 2, -1, '#0x10', true, false))",
         "01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF 02 01 10 01 00"},
        {"return hex(buffer.pack('v(v(c))', 0x0A, 0x12, 'xyz'))", "0A 05 12 03 78 79 7A"},
        {"local b = buffer.new('ab', 'cd') return #b .. ' ' .. b:result(2, 3) .. ' ' .. b:len()", "4 bc 4"},
        {"local b = buffer.new('ab') b:reset('z') return b:result()", "z"},
        {"local b = buffer.new('ab') b:delete() return #b", "0"},
        {"local b = buffer.new() local r = pb.encode('game.Inner', {a = 1}, b) pb.encode('game.Inner', {a = 2}, b) "
         "return tostring(r == b) .. ' ' .. b:tohex()",
         "true 08 01 08 02"},
        {"return tostring(buffer.new()):match('^pb.Buffer')", "pb.Buffer"},
        {"return dump(pb.decode('game.Inner', buffer.new('\\8\\7')))", "{a=7}"},
    };
    // Assigned without `local`, so the later chunks of this test see it as a global.
    Eval("buffer = require 'pb.buffer'");
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    EXPECT_NE(ErrorOf("buffer.pack('v', 'x')").find("number expected"), std::string::npos);
    EXPECT_NE(ErrorOf("buffer.pack('i', 1 << 40)").find("out of 32-bit range"), std::string::npos);
    EXPECT_NE(ErrorOf("buffer.pack('z', 1)").find("invalid format letter 'z'"), std::string::npos);
    // An open bracket without its partner has no point at which the length could be put in, so it
    // is an error and gives no partial output.
    EXPECT_NE(ErrorOf("buffer.pack('(v', 1)").find("unmatched '('"), std::string::npos);
}

TEST_F(PbModuleTest, SliceModule) {
    Eval("slice = require 'pb.slice' buffer = require 'pb.buffer'");
    // In the '@ c @ * c + @ c' row, @ returns the position, * jumps to one and + moves by an
    // amount. Traced: position 1, 'ab', position 3, jump to 5, 'e' leaves 6, minus 2 gives 4, 'd'.
    // In the nested row the first enter makes bytes 3 to 7 the view and the second bytes 5 to 7;
    // leaving both continues behind the outer value, at the final 9. A slice handed to decode is
    // read from its current position, not from its start.
    const Case cases[] = {
        {"local s = slice.new(pb.fromhex('96 01 02 68 69')) return table.concat({s:unpack('v s')}, ' ')", "150 hi"},
        {"return table.concat({slice.unpack(pb.fromhex('FF FF FF FF 0F 01'), 'i j')}, ' ')", "-1 -1"},
        {"return table.concat({slice.unpack(buffer.pack('x y f F', 7, -7, 0.5, 0.25), 'x y f F')}, ' ')", "7 -7 0.5 0.25"},
        {"return table.concat({slice.unpack('abcdef', '@ c @ * c + @ c', 2, 5, 1, -2, 1)}, ' ')", "1 ab 3 e 4 d"},
        // enter() makes a length-delimited value the current view; leave() returns.
        {R"(local s = slice.new(buffer.pack('v(v(c))v', 0x0A, 0x12, 'xyz', 9))
            local t1 = s:unpack('v')
            s:enter()
            local lvl = s:level()
            local t2 = s:unpack('v')
            s:enter()
            local inner = s:result()
            local p, b, e = s:level(3)
            s:leave(2)
            return table.concat({t1, lvl, t2, inner, p, b, e, s:level(), s:unpack('v')}, ' '))",
         "10 2 18 xyz 5 5 7 1 9"},
        {"local s = slice.new('abcdef') s:enter(2, 4) return s:result() .. ' ' .. #s .. ' ' .. select(2, s:len())", "bcd 3 1"},
        {"local s = slice.new('abcdef', 3) return s:result() .. ' ' .. s:tohex(1, 2)", "cdef 63 64"},
        {"local s = slice.new('\\8\\5\\99') s:unpack('v') s:unpack('v') return dump(pb.decode('game.Inner', slice.new('\\8\\6')))", "{a=6}"},
        {"local s = slice.new('\\1\\8\\9') s:unpack('v') return dump(pb.decode('game.Inner', s))", "{a=9}"},
        {"local s = slice.new('abc') s:reset('xy') return s:result() .. #s", "xy2"},
        {"local s = slice.new('abc') s:delete() return #s", "0"},
        {"return tostring(slice.new('')):match('^pb.Slice')", "pb.Slice"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    EXPECT_NE(ErrorOf("slice.unpack('\\255', 'v')").find("invalid varint value at offset 1"), std::string::npos);
    EXPECT_NE(ErrorOf("slice.unpack('\\1\\5ab', 'v s')").find("un-finished bytes (len 5 at offset 2)"), std::string::npos);
    EXPECT_NE(ErrorOf("slice.unpack('\\1\\2', 'd')").find("invalid fixed32 value at offset 1"), std::string::npos);
    EXPECT_NE(ErrorOf("slice.unpack('ab', 'c', 3)").find("not enough bytes"), std::string::npos);
    // The byte 5 is taken as a length, and nothing follows it, so there is no value to enter.
    EXPECT_NE(ErrorOf("slice.new('\\5'):enter()").find("un-finished bytes"), std::string::npos);
}

TEST_F(PbModuleTest, ConvModule) {
    // These functions change numbers without writing bytes. Zigzag maps -1 to 1, 1 to 2 and back
    // from 3 to -2. The float functions exchange a value with its bit pattern: 1.5 is 0x3FC00000,
    // which is 1069547520. For the smallest int64 the zigzag result has all 64 bits set, which a
    // signed Lua integer shows as -1.
    const Case cases[] = {
        {"return conv.encode_int32(-1)", "-1"},
        {"return conv.decode_int32(4294967295)", "-1"},
        {"return conv.encode_uint32(-1)", "-1"},
        {"return conv.encode_sint32(-1) .. ' ' .. conv.encode_sint32(1) .. ' ' .. conv.decode_sint32(3)", "1 2 -2"},
        {"return conv.encode_sint64(math.mininteger) .. ' ' .. conv.decode_sint64(-1)", "-1 -9223372036854775808"},
        {"return conv.encode_float(1.5) .. ' ' .. conv.decode_float(0x3FC00000)", "1069547520 1.5"},
        {"return conv.decode_double(conv.encode_double(-0.1))", "-0.1"},
        {"return conv.encode_int32('#0x10')", "16"},
    };
    Eval("conv = require 'pb.conv'");
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, IoModule) {
    TestSupport::TempDir dir("pb-io");
    lua_pushstring(L, dir("out.bin").c_str());
    lua_setglobal(L, "path");
    lua_pushstring(L, dir("none/out.bin").c_str());
    lua_setglobal(L, "badpath");
    // dump writes its arguments one after another, so the two raw bytes follow the message
    // directly. The zero and the 255 show that writing and reading treat the content as binary.
    EXPECT_EQ(EvalAll(R"(
        local io = require 'pb.io'
        local ok = io.dump(path, pb.encode('game.Inner', {a = 3}), '\0\255')
        local data = io.read(path)
        return ok, hex(data))"),
              "true 08 03 00 FF");
    // The directory 'none' was not created by this test, so opening fails. Reading and writing
    // report it alike, as nil and a message with the path.
    EXPECT_EQ(EvalAll("local a, b = require('pb.io').dump(badpath, 'x') return a, b"),
              "nil " + dir("none/out.bin") + ": No such file or directory");
    EXPECT_EQ(EvalAll("local a, b = require('pb.io').read(badpath) return a, b"),
              "nil " + dir("none/out.bin") + ": No such file or directory");
}

TEST_F(PbModuleTest, ConvResultsAreSigned32BitAndFollowTheInt64Option) {
    Eval("conv = require 'pb.conv'");
    // Bits above the lower 32 are dropped: 2^32 + 7 gives 7. The zigzag of -5000000000 is 2 *
    // 5000000000 - 1 = 9999999999, or 0x2540BE3FF. As with decoding, small results such as 1
    // remain integers in the text modes and larger ones become '#' texts, which the decoding
    // functions take back as input.
    const Case cases[] = {
        // Either reading of the 32 bits goes in; the result is the signed one.
        {"return conv.encode_int32(4294967295)", "-1"},
        {"return conv.decode_int32(-1)", "-1"},
        {"return conv.encode_uint32(4294967295)", "-1"},
        {"return conv.decode_uint32(-1)", "-1"},
        {"return conv.decode_uint32(4294967296 + 7)", "7"},
        {"return conv.encode_sint32(-2147483648)", "-1"},
        {"return conv.decode_sint32(4294967295)", "-2147483648"},
        {"return conv.decode_sint32(-1)", "-2147483648"},
        // 64-bit results as decode gives them in each int64 mode.
        {"return conv.encode_sint64(-5000000000)", "9999999999"},
        {"pb.option 'int64_as_string' return conv.encode_sint64(-5000000000)", "#9999999999"},
        {"pb.option 'int64_as_string' return conv.decode_sint64('#9999999999')", "#-5000000000"},
        {"pb.option 'int64_as_string' return conv.encode_double(1.0)", "#4607182418800017408"},
        {"pb.option 'int64_as_string' return math.type(conv.encode_sint64(-1)) .. conv.encode_sint64(-1)", "integer1"},
        {"pb.option 'int64_as_hexstring' return conv.encode_sint64(-5000000000)", "#0x2540BE3FF"},
        {"pb.option 'int64_as_hexstring' return conv.decode_double(conv.encode_double(-0.1))", "-0.1"},
    };
    // Starts each row in number mode, as a mode set by the row before would still be on.
    for (const auto& c : cases) EXPECT_EQ(Eval("pb.option 'int64_as_number' " + std::string(c.code)), c.expected) << c.code;
}

TEST_F(PbModuleTest, SliceLevelsCountFromTheTopAndLeaveChecksTheCount) {
    // Leaves a global slice with three levels open over the 7 bytes 0A 05 12 03 78 79 7A. The rows
    // below share it.
    Eval(R"(slice = require 'pb.slice'
            s = slice.new(require('pb.buffer').pack('v(v(c))', 0x0A, 0x12, 'xyz'))
            s:unpack('v') s:enter() s:unpack('v') s:enter())");
    // Positive levels count from the outermost, negative ones from the innermost, so 3 and -1 are
    // the same here. Entering a value already moves the outer level behind it, hence position 8,
    // one past the last byte, on both outer levels. The row with leave(3) must stay last, because
    // it changes the slice; leaving as many levels as there are still ends at level 1, whereas
    // leave(4) is refused.
    const Case cases[] = {
        {"return s:level(-1)", "5 5 7"},
        {"return s:level(3)", "5 5 7"},
        {"return s:level(-2)", "8 3 7"},
        {"return s:level(-3)", "8 1 7"},
        {"return s:level(-4)", ""},
        {"return s:level(4)", ""},
        {"return select(2, pcall(s.leave, s, 4))", "level (4) exceed max level"},
        {"return select(2, s:leave(3))", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(EvalAll(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, EnumAliasesDecodeAsTheLaterName) {
    ASSERT_EQ(Eval(R"(return pb.loadproto([[
        syntax = "proto3";
        package alias;
        enum Rank { option allow_alias = true; NONE = 0; ZERO = 0; ONE = 1; FIRST = 1; }
        message Card { Rank rank = 1; repeated Rank ranks = 2; }
    ]], "alias.proto"))"),
              "true");
    // Two names share each number here. Encoding accepts both and writes the same byte, so the
    // name that was used is lost; decoding picks the later declared one. Scripts that compare
    // names must therefore expect 'FIRST' even where 'ONE' was written.
    const Case cases[] = {
        {"return pb.decode('alias.Card', pb.encode('alias.Card', {rank = 'ONE'})).rank", "FIRST"},
        {"return dump(pb.decode('alias.Card', pb.encode('alias.Card', {ranks = {'ONE', 'FIRST', 'NONE'}})).ranks)",
         "{\"FIRST\",\"FIRST\",\"ZERO\"}"},
        {"return hex(pb.encode('alias.Card', {ranks = {'ONE', 'FIRST'}}))", "12 02 01 01"},
        {"return pb.enum('alias.Rank', 1)", "FIRST"},
        {"return pb.enum('alias.Rank', 'ONE')", "1"},
        // An absent field reads as the same name as a written zero.
        {"return pb.decode('alias.Card', '').rank", "ZERO"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, FieldsOfAClearedTypeAreNeitherWrittenNorRead) {
    // bytes: inner = {a = 1}, list = {{a = 2}}
    Eval("holder = pb.fromhex('0A 02 08 01 12 02 08 02')");
    // The holder's fields are still known by name after the type is cleared, as pb.field shows,
    // but their values are passed over. Decoding then does not even create the empty list, and
    // decode_default_message has no type from which to build one.
    const Case cases[] = {
        {"pb.clear('game.Inner') return hex(pb.encode('game.Holder', {inner = {a = 1}, list = {{a = 2}}}))", ""},
        {"pb.clear('game.Inner') return dump(pb.decode('game.Holder', holder))", "{}"},
        {"pb.clear('game.Inner') pb.option 'decode_default_message' return dump(pb.decode('game.Holder', ''))", "{}"},
        {"pb.clear('game.Inner') return pb.field('game.Holder', 'inner')", "inner"},
        // Loading the type again brings the fields back.
        {"pb.clear('game.Inner') assert(pb.load(schema)) return dump(pb.decode('game.Holder', holder))",
         "{inner={a=1},list={{a=2}}}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval("pb.state(nil) assert(pb.load(schema)) " + std::string(c.code)), c.expected) << c.code;
    }
}

TEST_F(PbModuleTest, PackAndUnpackSkipTheTopTypesHooksAndPackIntoABuffer) {
    // The two hooks leave different marks, adding 1 on encode and multiplying by 10 on decode, so
    // the results show which of them ran.
    Eval(R"(buffer = require 'pb.buffer'
            pb.option 'enable_hooks' pb.option 'enable_enchooks'
            pb.hook('game.Inner', function(t) t.a = t.a * 10 end)
            pb.encode_hook('game.Inner', function(t) return {a = t.a + 1} end))");
    // pack and unpack leave out the hooks of the type they are called with: 5 stays 5. Fields
    // inside still go through theirs, so a nested 5 is written as 6 and read as 50. encode and
    // decode on the same type do apply them. A buffer as second argument is the target and not the
    // first field; the bytes are added behind its content.
    const Case cases[] = {
        {"return hex(pb.pack('game.Inner', 5))", "08 05"},
        {"return pb.unpack('game.Inner', '\\8\\5')", "5"},
        {"return hex(pb.pack('game.Holder', {a = 5}))", "0A 02 08 06"},
        {"return pb.unpack('game.Holder', '\\10\\2\\8\\5').a", "50"},
        {"return hex(pb.encode('game.Inner', {a = 5})) .. ' ' .. pb.decode('game.Inner', '\\8\\5').a", "08 06 50"},
        {"local b = buffer.new('ab') local r = pb.pack('game.Inner', b, 5) return tostring(r == b) .. ' ' .. b:tohex()",
         "true 61 62 08 05"},
        {"local b = buffer.new() pb.pack('game.Scalars', b, 1) pb.pack('game.Scalars', b, 2) return b:tohex()", "08 01 08 02"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, DefaultEncodingIsInFieldNumberAndKeyOrder) {
    // No encode_order: the bytes still follow field numbers and sorted map keys, whatever
    // order the table was filled in.
    const Case cases[] = {
        {"local t = {} t.s = 'x' t.suit = 'HEARTS' t.u32 = 2 t.i32 = 1 return hex(pb.encode('game.Scalars', t))",
         "08 01 18 02 72 01 78 80 01 01"},
        {"return hex(pb.pack('game.Scalars', 1, 2, 3))", "08 01 10 02 18 03"},
        {"return hex(pb.encode('game.WithMap', {suits = {[3] = 1, [-1] = 2, [2] = 0}}))",
         "1A 0D 08 FF FF FF FF FF FF FF FF FF 01 10 02 1A 04 08 02 10 00 1A 04 08 03 10 01"},
        {"return hex(pb.encode('game.WithMap', {scores = {b = 1, a = 2, ab = 3}}))",
         "0A 05 0A 01 61 10 02 0A 06 0A 02 61 62 10 03 0A 05 0A 01 62 10 01"},
        // More keys than fit the stack path.
        {R"(local buffer = require 'pb.buffer'
            local m, expected = {}, {}
            for i = 100, 1, -1 do m[string.format('k%03d', i)] = i end
            for i = 1, 100 do expected[i] = buffer.pack('v(vsvv)', 0x0A, 0x0A, string.format('k%03d', i), 0x10, i) end
            return tostring(pb.encode('game.WithMap', {scores = m}) == table.concat(expected)))",
         "true"},
        {R"(local m = {} for i = 1, 50 do m[i * 7 % 50 - 25] = {a = i} end
            local bytes = pb.encode('game.WithMap', {by_id = m})
            local slice = require('pb.slice').new(bytes)
            local last, ordered = -math.huge, true
            while slice:unpack('v') do
              slice:enter()
              local _, key = slice:unpack('vv')
              if key <= last then ordered = false end
              last = key
              slice:leave()
            end
            return tostring(ordered))",
         "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(PbModuleTest, HelpersOfThePublicApi) {
    Eval("buffer = require 'pb.buffer' slice = require 'pb.slice'");
    // typefmt translates both ways between type names and format letters, and gives nil for a
    // letter like 'q' that packs but stands for no single type name. With 0A 08 05 in the buffer,
    // '#' with 2 counts the two bytes from position 2 on and yields 0A 02 08 05. For 200 x's the
    // text has 202 bytes with its own length, so the added length itself takes two bytes, CA 01.
    // The modules can also be called directly, which does the same as their `new`.
    const Case cases[] = {
        {"return pb.typefmt('int32') .. pb.typefmt('sint64') .. pb.typefmt('string') .. pb.typefmt('enum')", "iJsi"},
        {"return pb.typefmt('i') .. ' ' .. pb.typefmt('s') .. ' ' .. pb.typefmt('F')", "int32 bytes double"},
        {"return tostring(pb.typefmt('group')) .. ' ' .. tostring(pb.typefmt('q'))", "nil nil"},
        {"return pb.result('abcdef', 2, 3) .. pb.result(buffer.new('xy')) .. pb.result(slice.new('pq', 2))", "bcxyq"},
        {"return table.concat({slice.fromhex('08 96 01'):unpack('vv')}, ' ')", "8 150"},
        {"return buffer.fromhex('0a:0b'):tohex()", "0A 0B"},
        {"return buffer('ab', 'c'):result() .. ' ' .. slice('abc', 2):result()", "abc bc"},
        {"return buffer.tohex('ab') .. ' | ' .. buffer.tohex('abc', 2)", "61 62 | 62 63"},
        // '#' puts the length of what follows position n in front of it.
        {"local b = buffer.new() b:pack('v', 0x0A) b:pack('vv', 0x08, 5) return b:pack('#', 2):tohex()", "0A 02 08 05"},
        {"return hex(buffer.pack('vv#', 8, 150, 1))", "03 08 96 01"},
        {"return hex(buffer.pack('s#', string.rep('x', 200), 1)):sub(1, 11)", "CA 01 C8 01"},
        {R"(local first = pb.state()
            pb.state(nil)
            local second = pb.state()
            local previous = first:setdefault()
            return tostring(previous == second and pb.state() == first) .. ' ' .. pb.type('game.Inner'))",
         "true .game.Inner"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    // The buffer is empty, so position 2 lies beyond the one place where a length could go.
    EXPECT_NE(ErrorOf("buffer.pack('#', 2)").find("position out of range"), std::string::npos);
    EXPECT_NE(ErrorOf("slice.fromhex('abc')").find("odd number of hex digits"), std::string::npos);
    // Called with a dot, so the 5 takes the place of the database object and is refused.
    EXPECT_NE(ErrorOf("pb.state().setdefault(5)").find("pb.State expected"), std::string::npos);
}

TEST_F(PbModuleTest, SliceUnpackAtTheEndGivesNil) {
    Eval("slice = require 'pb.slice'");
    // The nil makes `while s:unpack 'v'` a usable loop. In 'vv' a value that is no longer there
    // still takes its place as nil, so two results come back. The end that counts is that of the
    // entered view: after enter(1, 1) and one byte the slice is at its end, although 'bc' follows
    // in the data.
    const Case cases[] = {
        {"local s = slice.new('\\8\\150\\1') local n = 0 while s:unpack 'v' do n = n + 1 end return n", "2"},
        {"local s = slice.new('\\8') local n = select('#', s:unpack('vv')) return n .. ' ' .. tostring(s:unpack('v'))",
         "2 nil"},
        {"local s = slice.new('') return tostring(s:unpack('d')) .. tostring(s:unpack('F')) .. tostring(s:unpack('s'))",
         "nilnilnil"},
        {"local s = slice.new('abc') s:enter(1, 1) s:unpack('c', 1) return tostring(s:unpack('v'))", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
    // A value cut short is still an error.
    EXPECT_NE(ErrorOf("slice.unpack('\\150', 'v')").find("invalid varint value at offset 1"), std::string::npos);
    EXPECT_NE(ErrorOf("slice.unpack('\\1\\2', 'd')").find("invalid fixed32 value at offset 1"), std::string::npos);
}

TEST_F(PbModuleTest, MalformedUnknownFieldsAreErrors) {
    // Inner has just field 1, so the field 5 used here is unknown, and passing over it still needs
    // well-formed bytes. The tags are 40, 42, 45 and 41 for its varint, bytes, 32-bit and 64-bit
    // forms, and 43 for a group. Tags 2 and 5 would mean field number 0, which is not a valid
    // number. An unfinished group is reported at its start tag, offset 3, and not where the data
    // ran out.
    const Case cases[] = {
        {"pb.decode('game.Inner', '\\40\\255')", "invalid varint value at offset 2"},
        {"pb.decode('game.Inner', '\\42\\5ab')", "un-finished bytes (len 5 at offset 2)"},
        {"pb.decode('game.Inner', '\\45\\1\\2')", "invalid fixed32 value at offset 2"},
        {"pb.decode('game.Inner', '\\41\\1')", "invalid fixed64 value at offset 2"},
        {"pb.decode('game.Inner', '\\2\\0')", "invalid tag at offset 1"},
        {"pb.decode('game.Inner', '\\8\\1\\5')", "invalid tag at offset 3"},
        {"pb.decode('game.Inner', '\\8\\1\\43\\8\\1')", "un-finished group at offset 3"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.code).find(c.expected), std::string::npos) << c.code << " -> " << ErrorOf(c.code);
}

}  // namespace
