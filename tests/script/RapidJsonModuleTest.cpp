// The "rapidjson" script module in a bare Lua state: encode and decode tables of cases, number
// round trips, the object/array marking, files, documents and schemas, reentrancy and limits.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "script/LuaStateMemory.h"
#include "script/modules/luajson/LuaRapidJson.h"
#include "support/TempDir.h"

namespace {

// Lets a unique_ptr own a Lua state: the pointer is released through lua_close, which also runs
// pending finalizers and frees the objects the state holds. unique_ptr skips the deleter for a
// null pointer, so an unset handle is not passed to lua_close.
struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using StatePtr = std::unique_ptr<lua_State, StateCloser>;

// describe(v): a value with its types, e.g. [integer 1,float 2.5,null,{"a":"x"}].
const char* kPrelude = R"lua(
json = require("rapidjson")
function describe(v)
    if v == json.null then return "null" end
    local t = type(v)
    if t == "number" then
        if math.type(v) == "integer" then return "integer " .. v end
        return "float " .. string.format("%.17g", v)
    elseif t == "string" then
        return string.format("%q", v)
    elseif t == "table" then
        local mt = getmetatable(v)
        local parts = {}
        if mt and mt.__jsontype == "array" then
            for i = 1, #v do parts[i] = describe(v[i]) end
            return "[" .. table.concat(parts, ",") .. "]"
        end
        local keys = {}
        for k in pairs(v) do keys[#keys + 1] = k end
        table.sort(keys)
        for i, k in ipairs(keys) do parts[i] = string.format("%q", k) .. ":" .. describe(v[k]) end
        return "{" .. table.concat(parts, ",") .. "}"
    end
    return tostring(v)
end
)lua";

// GoogleTest builds a new fixture for each TEST_F, so tests do not share Lua globals, the random
// seed or garbage. The chunks within one test do share a state, which is why the cases keep their
// variables local. Tests mostly go through Check, which calls Run for each chunk; a few call Run
// or the Lua API directly.
class RapidJsonModule : public ::testing::Test {
protected:
    // The order matters: the prelude calls require and later uses string, table and math, so the
    // libraries must be open and the module registered before it runs. The prelude leaves json and
    // describe as globals, which later chunks rely on.
    void SetUp() override {
        state_.reset(Orvane::NewPooledLuaState());  // as the host makes its script states
        lua_State* L = state_.get();
        luaL_openlibs(L);
        // Puts the module in package.loaded, so the prelude's require finds it there without
        // searching for a file. The last argument, 0, means no global is created. The call leaves
        // the module on the stack, hence the pop that follows.
        luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0);
        lua_pop(L, 1);
        // A fatal assertion, because without json and describe the chunks of the test body would
        // fail for unrelated reasons.
        ASSERT_EQ(Run(std::string(kPrelude) + "return 'ok'"), "ok");
    }

    /// Runs a chunk; its first result as luaL_tolstring gives it, or "error: <message>".
    std::string Run(const std::string& chunk) {
        lua_State* L = state_.get();
        // Remembers the stack height so that both outcomes can be undone the same way: a failure
        // leaves one message above it, a success leaves the result and the string luaL_tolstring
        // pushed.
        const int top = lua_gettop(L);
        std::string result;
        // Loading and calling each leave an error message on top when they fail, so one branch
        // serves syntax errors and runtime errors. Exactly one result is requested: extra results
        // are dropped and a missing one becomes nil. Chunks that care about a second result, such
        // as a parse message, therefore use select(2, ...) or join it into one string.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else {
            // Converts any type to text, so true gives "true" and nil gives "nil". The assignment
            // copies up to the first zero byte; the decode case whose value holds one goes through
            // describe, where %q writes it as \0.
            result = luaL_tolstring(L, -1, nullptr);
        }
        // Must come after result has been filled: the Lua string may be collected once it leaves
        // the stack.
        lua_settop(L, top);
        return result;
    }

    // Both pointers are borrowed. Several tests pass c_str() of a temporary string, which works
    // because temporaries in the braces of a Check({...}) call live until that whole statement
    // ends. Storing such cases in a named vector first would leave the pointers dangling.
    struct Case {
        const char* chunk;
        const char* expected;  // exact result, or "error: " and a fragment of the message
    };

    // Runs the cases in order in the same state, so a later case can read a file an earlier one
    // wrote. Failed expectations do not stop the loop, and the trace names the chunk that was
    // running.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.chunk);
            const std::string got = Run(c.chunk);
            const std::string expected = c.expected;
            // rfind with position 0 is a starts-with test, and substr(7) drops the seven
            // characters of "error: ". The rest may appear anywhere in the message, so "error:
            // max_depth (128)" matches the longer "nesting deeper than max_depth (128)" and a
            // leading chunk position does no harm.
            if (expected.rfind("error: ", 0) == 0) {
                EXPECT_EQ(got.rfind("error: ", 0), 0u) << got;
                EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << got;
            } else {
                EXPECT_EQ(got, expected);
            }
        }
    }

    lua_State* L() { return state_.get(); }

    StatePtr state_;
};

// Floats with an integral value in the signed 64-bit range are written as integers: 3.0 gives 3,
// -0.0 loses its sign, and -2^63 gives all its digits. 2^63 is one past the largest integer, so it
// stays a float and comes out as 9.223372036854776e18. Other floats use few digits, so 0.1 is not
// padded to 17. NaN and the infinities raise an error, also when nested in a table.
TEST_F(RapidJsonModule, EncodesScalarsAndNumbers) {
    // In the string cases the quote, backslash and control characters below 32 are escaped, while
    // the slash, byte 127 and UTF-8 bytes pass through unchanged. The expected text is split
    // around "\x7f" because a raw literal would keep that escape as four characters.
    Check({
        {"return json.encode(7)", "7"},
        {"return json.encode(3.0)", "3"},
        {"return json.encode(-0.0)", "0"},
        {"return json.encode(1e20)", "1e20"},
        {"return json.encode(-1e20)", "-1e20"},
        {"return json.encode(2^63)", "9.223372036854776e18"},
        {"return json.encode(-2^63)", "-9223372036854775808"},
        {"return json.encode(math.maxinteger)", "9223372036854775807"},
        {"return json.encode(math.mininteger)", "-9223372036854775808"},
        {"return json.encode(0.1)", "0.1"},
        {"return json.encode(1/3)", "0.3333333333333333"},
        {"return json.encode(123.25)", "123.25"},
        {"return json.encode(0.000001)", "0.000001"},
        {"return json.encode(1.5e-7)", "1.5e-7"},
        {"return json.encode(5e-324)", "5e-324"},
        {"return json.encode(1.7976931348623157e308)", "1.7976931348623157e308"},
        {"return json.encode(0/0)", "error: NaN or Inf"},
        {"return json.encode(math.huge)", "error: NaN or Inf"},
        {"return json.encode({-math.huge})", "error: NaN or Inf"},
        {"return json.encode(nil)", "null"},
        {"return json.encode()", "null"},
        {"return json.encode(json.null)", "null"},
        {"return json.encode(true) .. json.encode(false)", "truefalse"},
        {R"(return json.encode("q\"b\\s/\n\t\1\127é"))", R"("q\"b\\s/\n\t\u0001)" "\x7f" R"(é")"},
        {R"(return json.encode("a\0b"))", R"("a\u0000b")"},
    });
}

// An unmarked table is an array when its raw length is above zero, otherwise an object. An array
// writes only 1 to #t, with null for holes; an object writes only string keys, so {[2] = 1, [5] =
// 2} becomes {}. A string __jsontype overrides this: "array" forces an array, and other strings
// such as "dict" an object. A non-string mark is ignored, so empty_table_as_array still applies to
// that table.
TEST_F(RapidJsonModule, EncodesTables) {
    Check({
        {"return json.encode({})", "{}"},
        {"return json.encode({}, {empty_table_as_array = true})", "[]"},
        {"return json.encode({{}, {x = {}}}, {empty_table_as_array = 1})", "[[],{\"x\":[]}]"},
        {"return json.encode({1, 2, 3})", "[1,2,3]"},
        {"return json.encode({1, 2, x = 3})", "[1,2]"},  // mixed: array part only
        {"local t = {1, 2, 3, 4}; t[3] = nil; return json.encode(t)", "[1,2,null,4]"},
        {"return json.encode({[2] = 1, [5] = 2})", "{}"},  // #t == 0: an object, string keys only
        {"return json.encode({a = 1, [1.5] = 2, [true] = 3})", "{\"a\":1}"},
        {"return json.encode({json.null, json.null})", "[null,null]"},
        {"return json.encode({1.0, 2.5, {a = -0.5}})", "[1,2.5,{\"a\":-0.5}]"},
        {"return json.encode(json.array({a = 1}))", "[]"},
        {"return json.encode(json.object({1, 2}))", "{}"},
        {"return json.encode(setmetatable({1, 2}, {__jsontype = 'object'}))", "{}"},
        {"return json.encode(setmetatable({1, 2}, {__jsontype = 'dict'}))", "{}"},
        {"return json.encode(setmetatable({a = 1}, {__jsontype = 'array'}))", "[]"},
        {"return json.encode(setmetatable({}, {__jsontype = 1}), {empty_table_as_array = true})", "[]"},
        // Raw access: __index and __len are not consulted.
        {"return json.encode(setmetatable({}, {__index = {1, 2}, __len = function() return 2 end}))", "{}"},
    });
}

// Depth counts nested tables, and a scalar uses none: {{{}}} needs a max_depth of 3, {} needs 1,
// and the number 1 passes with 0. Cycles are not detected as such; they run until the limit is
// reached, 128 by default. One cycle goes through an object and one through an array with
// sort_keys, so both kinds of container are covered.
TEST_F(RapidJsonModule, EncodeErrors) {
    Check({
        {"return json.encode(print)", "error: unsupported value type : function"},
        {"return json.encode({a = {print}})", "error: unsupported value type : function"},
        {"return json.encode(coroutine.create(print))", "error: unsupported value type : thread"},
        {"return json.encode(io.stdout)", "error: unsupported value type : userdata"},
        {"local t = {}; t.self = t; return json.encode(t)", "error: nesting deeper than max_depth (128)"},
        {"local t = {}; t[1] = t; return json.encode(t, {sort_keys = true})", "error: max_depth (128)"},
        {"return json.encode({{{}}}, {max_depth = 3})", "[[{}]]"},
        {"return json.encode({{{}}}, {max_depth = 2})", "error: nesting deeper than max_depth (2)"},
        {"return json.encode(1, {max_depth = 0})", "1"},
        {"return json.encode({}, {max_depth = 0})", "error: max_depth (0)"},
        {"return json.encode({}, {max_depth = 'x'})", "error: max_depth must be a non-negative integer"},
        {"return json.encode({}, {max_depth = -1})", "error: max_depth must be"},
        {"return json.encode({}, 1)", "error: table expected"},
        {"return json.encode({}, 'pretty')", "error: table expected"},
        // A cycle with no practical depth limit ends on the Lua stack limit, not a crash.
        {"local t = {}; t.t = t; return json.encode(t, {max_depth = math.maxinteger})", "error: stack overflow"},
    });
}

// Lua gives no order for table traversal, so expected texts with several keys in one object need
// sort_keys. Keys compare by byte value: the empty key first, then B (0x42), a (0x61), ab, b, and
// é last because it starts with 0xC3. Pretty output indents by four spaces but keeps empty
// containers on one line.
TEST_F(RapidJsonModule, PrettyAndSortedOutput) {
    Check({
        {R"(return json.encode({b = {1, 2, {}}, a = {x = json.null, y = {}}, c = "s"}, {pretty = true, sort_keys = true}))",
         "{\n"
         "    \"a\": {\n"
         "        \"x\": null,\n"
         "        \"y\": {}\n"
         "    },\n"
         "    \"b\": [\n"
         "        1,\n"
         "        2,\n"
         "        {}\n"
         "    ],\n"
         "    \"c\": \"s\"\n"
         "}"},
        {"return json.encode({}, {pretty = true})", "{}"},
        {"return json.encode(json.array(), {pretty = true})", "[]"},
        {"return json.encode(5, {pretty = true})", "5"},
        {"return json.encode({b = 1, B = 2, a = 3, ab = 4, ['\\195\\169'] = 5, [''] = 6}, {sort_keys = true})",
         "{\"\":6,\"B\":2,\"a\":3,\"ab\":4,\"b\":1,\"\xC3\xA9\":5}"},
        {"return json.encode({z = {b = 1, a = 2}, a = {d = {y = 1, x = 2}, c = 3}, m = {3, {q = 1, p = 2}}}, "
         "{sort_keys = true})",
         R"({"a":{"c":3,"d":{"x":2,"y":1}},"m":[3,{"p":2,"q":1}],"z":{"a":2,"b":1}})"},
    });
}

// A number without fraction or exponent becomes an integer if it fits in 64 signed bits, so -0 is
// integer 0 while -0.0 keeps its sign as a float. One past either end of the range turns into a
// float. describe prints 17 significant digits, enough to tell neighbouring doubles apart, which
// is why 0.1 shows as 0.10000000000000001.
TEST_F(RapidJsonModule, DecodesValuesWithTheirNumberTypes) {
    // Escapes pass through several readers: four backslashes in an ordinary C++ literal are two in
    // the Lua source and one in the JSON text. A null element is stored as json.null rather than
    // nil, which keeps the length of [1,null,3] at 3. For a repeated key the last value wins.
    Check({
        {"return describe(json.decode('7'))", "integer 7"},
        {"return describe(json.decode('7.0'))", "float 7"},
        {"return describe(json.decode('-0'))", "integer 0"},
        {"return describe(json.decode('-0.0'))", "float -0"},
        {"return describe(json.decode('1e2'))", "float 100"},
        {"return describe(json.decode('0.1'))", "float 0.10000000000000001"},
        {"return describe(json.decode('123456789012345'))", "integer 123456789012345"},
        {"return describe(json.decode('9223372036854775807'))", "integer 9223372036854775807"},
        {"return describe(json.decode('-9223372036854775808'))", "integer -9223372036854775808"},
        {"return describe(json.decode('9223372036854775808'))", "float 9.2233720368547758e+18"},
        {"return describe(json.decode('-9223372036854775809'))", "float -9.2233720368547758e+18"},
        {"return describe(json.decode('18446744073709551616'))", "float 1.8446744073709552e+19"},
        {"return describe(json.decode('2.2250738585072011e-308'))", "float 2.2250738585072009e-308"},
        {"return describe(json.decode('\"a\\\\u0000b\\\\n\\\\u00e9\"'))", "\"a\\0b\\\n\xC3\xA9\""},
        {"return describe(json.decode('\"\\255\"'))", "\"\xFF\""},  // bytes are not validated
        {"return describe(json.decode('[1,null,3]'))", "[integer 1,null,integer 3]"},
        {"return #json.decode('[1,null,3]')", "3"},
        {R"(return describe(json.decode(' {"a":{"b":[true,false]},"c":"d","a2":null} ')))",
         R"({"a":{"b":[true,false]},"a2":null,"c":"d"})"},
        {R"(return describe(json.decode('{"k":1,"k":2}')))", "{\"k\":integer 2}"},
        {"return json.decode('null') == json.null", "true"},
        {"return type(json.null)", "userdata"},
    });
}

// Bad JSON gives nil and a message ending in a zero-based byte offset, whereas an argument that is
// not a string raises an error. In '[1,]' the offset 3 is the closing bracket. Overflow is an
// error reported at the start of the number, but underflow is accepted: -1e-400 becomes -0.0.
TEST_F(RapidJsonModule, DecodeErrorsReturnNilAndMessage) {
    // Takes a Lua expression as source text, quotes included, which is why the string.rep
    // expressions below fit as well. It joins both results into one string because Run keeps only
    // the first.
    auto returns = [](const char* literal) {
        return std::string("local v, e = json.decode(") + literal + "); return tostring(v) .. ' ' .. e";
    };
    // These two sit on either side of the nesting limit: 1000 levels decode, and the next one
    // fails with offset 1001, just after the bracket that went too deep.
    const std::string deep1000 = "string.rep('[', 1000) .. string.rep(']', 1000)";
    const std::string deep1001 = "string.rep('[', 1001) .. string.rep(']', 1001)";
    Check({
        {returns("''").c_str(), "nil The document is empty. (0)"},
        {returns("'  '").c_str(), "nil The document is empty. (2)"},
        {returns("'1 2'").c_str(), "nil The document root must not be followed by other values. (2)"},
        {returns("'[1] x'").c_str(), "nil The document root must not be followed by other values. (4)"},
        {returns("'1\\0 2'").c_str(), "nil The document root must not be followed by other values. (1)"},
        {returns("'[1,]'").c_str(), "nil Invalid value. (3)"},
        {returns("'{\"a\":1,}'").c_str(), "nil Missing a name for object member. (7)"},
        {returns("'NaN'").c_str(), "nil Invalid value. (0)"},
        {returns("'-Infinity'").c_str(), "nil Invalid value. (1)"},
        {returns("'// c\\n1'").c_str(), "nil Invalid value. (0)"},
        {returns("'1e400'").c_str(), "nil Number too big to be stored in double. (0)"},
        {returns("'[0, -1.8e308]'").c_str(), "nil Number too big to be stored in double. (4)"},
        {"return describe(json.decode('[1e-400, -1e-400, 1.7976931348623157e308, 4.9e-324]'))",
         "[float 0,float -0,float 1.7976931348623157e+308,float 4.9406564584124654e-324]"},
        {returns("'\"\\\\ud800\"'").c_str(), "nil The surrogate pair in string is invalid. (1)"},
        {returns("'\"abc'").c_str(), "nil Missing a closing quotation mark in string. (4)"},
        {returns("'\"a\\nb\"'").c_str(), "nil Invalid escape character in string. (2)"},  // a raw line break
        {returns("'[\"a\\0b\"]'").c_str(), "nil Missing a closing quotation mark in string. (3)"},
        {returns(deep1001.c_str()).c_str(), "nil The document is nested too deeply. (1001)"},
        {("return #json.decode(" + deep1000 + ")").c_str(), "1"},
        {"return json.decode(5)", "error: string expected, got number"},
        {"return json.decode()", "error: string expected, got no value"},
    });
}

// The loop reinterprets random 64-bit integers as doubles, which covers the whole exponent range,
// and skips NaN and the infinities because encode refuses them. Digits are counted by cutting the
// exponent, then all non-digits, then leading zeros: 1.5e-7 leaves 15, so two. Values that read
// back as integers skip this count, since their text spells out every digit. The fixed seed makes
// a failure repeatable.
TEST_F(RapidJsonModule, IntegersAndFloatsRoundTripExactly) {
    // The text must survive unchanged. 9223372036854775807 would not if it passed through a
    // double, whose 53-bit precision rounds it to 2^63.
    Check({
        {"return json.encode(json.decode('[123456789012345,9223372036854775807,-9223372036854775808,0.1,1e-7,2.5,7]'))",
         "[123456789012345,9223372036854775807,-9223372036854775808,0.1,1e-7,2.5,7]"},
        {"return math.type(json.decode('[7]')[1])", "integer"},
    });
    // Random doubles: each reads back exactly, with no more significant digits than the
    // shortest %.Ng text that does.
    EXPECT_EQ(Run(R"lua(
        math.randomseed(12345)
        for _ = 1, 20000 do
            local x = string.unpack("<d", string.pack("<i8", math.random(math.mininteger, math.maxinteger)))
            if x == x and x ~= math.huge and x ~= -math.huge then
                local text = json.encode(x)
                local back = json.decode(text)
                if back ~= x then return "mismatch " .. text end
                if math.type(back) == "float" then
                    local shortest = 17
                    for p = 1, 17 do
                        if tonumber(string.format("%." .. p .. "g", x)) == x then shortest = p break end
                    end
                    local digits = #(text:gsub("e.*", ""):gsub("[^0-9]", ""):gsub("^0+", ""))
                    if digits > shortest then return "long " .. text .. " " .. shortest end
                end
            end
        end
        return "ok")lua"),
              "ok");
}

// Marking a plain table attaches a metatable shared by all tables of that kind, the same one
// decode uses. A table with its own metatable keeps it and gets __jsontype written into it, which
// affects every table using that metatable. The shared ones must not be written to: if
// json.object(a) changed the array one, the later decode of [2] would encode as {} instead of [2].
TEST_F(RapidJsonModule, ObjectAndArrayMetatables) {
    Check({
        {"return json.encode(json.decode('{}')) .. json.encode(json.decode('[]'))", "{}[]"},
        {R"(return json.encode(json.decode('{"a":[],"b":{}}'), {sort_keys = true}))", R"({"a":[],"b":{}})"},
        {"return getmetatable(json.decode('[]')) == getmetatable(json.array())", "true"},
        {"return getmetatable(json.decode('{}')) == getmetatable(json.object())", "true"},
        {"return getmetatable(json.decode('[]')).__jsontype .. getmetatable(json.decode('{}')).__jsontype", "arrayobject"},
        {"local t = {}; return json.object(t) == t and json.array(t) == t", "true"},
        {"local mt = {__index = {}}; local t = setmetatable({1, 2}, mt); json.object(t); "
         "return mt.__jsontype .. json.encode(t) .. tostring(getmetatable(t) == mt)",
         "object{}true"},
        {"local mt = {}; json.array(setmetatable({}, mt)); return mt.__jsontype", "array"},
        // Re-marking a decoded table switches its metatable; the shared ones stay as they are.
        {"local a = json.decode('[1]'); json.object(a); return json.encode(json.decode('[2]')) .. json.encode(a)", "[2]{}"},
        {"local o = json.object({}); json.array(o); return json.encode(json.object()) .. json.encode(o)", "{}[]"},
        {"return json.object(5)", "error: table expected"},
        {"return json.array('x')", "error: table expected"},
        {"return json._NAME", "rapidjson"},
    });
}

// json.null is a light userdata, which Lua compares by address, so the same address in both states
// lets a null carried from one to the other still equal json.null. The second state is a plain one
// without the standard libraries, so loading the module must not depend on them.
TEST_F(RapidJsonModule, NullIsTheSameSentinelInEveryState) {
    StatePtr other(luaL_newstate());
    luaL_requiref(other.get(), "rapidjson", luaopen_rapidjson, 0);
    // Index -1 is the module table, which luaL_requiref left on the stack.
    lua_getfield(other.get(), -1, "null");
    lua_getglobal(L(), "json");
    lua_getfield(L(), -1, "null");
    ASSERT_EQ(lua_type(L(), -1), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(lua_touserdata(L(), -1), lua_touserdata(other.get(), -1));
    lua_pop(L(), 2);
}

// Malformed content gives nil and a message, as decode does, but a file that cannot be opened
// raises an error, for load and dump alike. The byte order mark in front of the first file must be
// skipped; otherwise it would count as an invalid value.
TEST_F(RapidJsonModule, LoadAndDump) {
    TestSupport::TempDir dir("rapidjson-test");
    TestSupport::Put(dir.path() / "bom.json", "\xEF\xBB\xBF{\"a\":[1,2.5]}");
    TestSupport::Put(dir.path() / "bad.json", "{\"a\":");
    // Lua long brackets take the path literally, so a backslash in it is not read as an escape.
    // The trailing slash lets the chunks append file names directly.
    const std::string d = "local d = [[" + dir() + "/]]; ";
    Check({
        {(d + "return describe(json.load(d .. 'bom.json'))").c_str(), "{\"a\":[integer 1,float 2.5]}"},
        {(d + "local v, e = json.load(d .. 'bad.json'); return tostring(v) .. ' ' .. e").c_str(),
         "nil Invalid value. (5)"},
        {(d + "return json.load(d .. 'missing.json')").c_str(), "error: error while open file: "},
        {(d + "return json.dump({b = {1}, a = 'x'}, d .. 'out.json', {sort_keys = true})").c_str(), "true"},
        {(d + "return json.dump({1, 2}, d .. 'no/such/dir/out.json')").c_str(), "error: error while open file: "},
        {(d + "return json.dump(print, d .. 'never.json')").c_str(), "error: unsupported value type : function"},
        {(d + "return json.dump({}, d .. 'x.json', 3)").c_str(), "error: table expected"},
    });
    EXPECT_EQ(TestSupport::Slurp(dir.path() / "out.json"), R"({"a":"x","b":[1]})");
    // dump must encode the value before it creates the file: a value that cannot be encoded leaves
    // no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.json"));
    EXPECT_EQ(Run("return json.dump({1}, [[" + dir("pretty.json") + "]], {pretty = true})"), "true");
    EXPECT_EQ(TestSupport::Slurp(dir.path() / "pretty.json"), "[\n    1\n]");
}

// Paths are JSON pointers: "" is the root and others must start with a slash, so "a" raises an
// error. get returns the default, or nil, when the path leads nowhere, even through a scalar as in
// /a/b on {"a":1}. set creates missing parents, so /n/m adds n as an object. A document built from
// another is a copy, so changing a leaves b at [1].
TEST_F(RapidJsonModule, DocumentGetSetAndText) {
    // The constructor raises an error on bad text, while parse returns nil and a message and keeps
    // the old content: after the failed '[1,' the document still prints [1]. A document made
    // without arguments holds null. Floats keep their type inside a document, so get returns 3.0
    // as a float even though stringify writes 3.
    Check({
        {R"(local doc = json.Document('{"a":{"b":[1,2.5,"x"]}}')
            return describe(doc:get("/a/b/0")) .. " " .. describe(doc:get("/a/b/1")) .. " " .. describe(doc:get("/a")))",
         R"(integer 1 float 2.5 {"b":[integer 1,float 2.5,"x"]})"},
        {R"(local doc = json.Document('{"a":1}'); return doc:get("/zz", "dflt") .. tostring(doc:get("/a/b")))", "dfltnil"},
        {R"(return describe(json.Document('[3.0, 1e20]'):get("")))", "[float 3,float 1e+20]"},
        {R"(return json.Document('[3.0, 0.1, 1e20, 18446744073709551615]'):stringify())", "[3,0.1,1e20,1.8446744073709552e19]"},
        {R"(return select(2, json.Document():parse('[1.8e308]')))", "Number too big to be stored in double. (1)"},
        {R"(return json.Document('{"a":1}'):get("a"))", "error: invalid JSON pointer: a"},
        {R"(local doc = json.Document('{"a":{"b":[1]}}')
            doc:set("/a/c", {1, 2.0, json.null}); doc:set("/a/b/0", "s"); doc:set("/n/m", {})
            return doc:stringify())",
         R"({"a":{"b":["s"],"c":[1,2,null]},"n":{"m":{}}})"},
        {R"(local doc = json.Document(); doc:set("", {x = 1}); return doc:stringify())", R"({"x":1})"},
        {R"(return json.Document():stringify())", "null"},
        {R"(return json.Document({1, {a = true}}):stringify())", R"([1,{"a":true}])"},
        {R"(local a = json.Document('[1]'); local b = json.Document(a); a:set("/0", 2)
            return a:stringify() .. b:stringify())",
         "[2][1]"},
        {R"(return json.Document('{"a":[1,{}]}'):stringify({pretty = true}))",
         "{\n    \"a\": [\n        1,\n        {}\n    ]\n}"},
        {R"(return json.Document('[1'))", "error: Missing a comma or ']' after an array element. (2)"},
        {R"(return json.Document(print))", "error: unsupported value type : function"},
        {R"(local doc = json.Document('[1]'); doc:set("/0", print))", "error: unsupported value type : function"},
        {R"(local t = {}; t.t = t; json.Document():set("/a", t))", "error: nesting deeper than max_depth"},
        {R"(local doc = json.Document('[1]'); local ok, e = doc:parse('[1,'); return tostring(ok) .. e .. doc:stringify())",
         "nilInvalid value. (3)[1]"},
        {R"(local doc = json.Document(); return tostring(doc:parse(' {"z":[]} ')) .. doc:stringify())", "true{\"z\":[]}"},
        {R"(local ok, e = json.Document():parse(string.rep('[', 1001)); return e)", "The document is nested too deeply. (1001)"},
        {R"(return json.Document():parse('1 x'))", "nil"},
        {R"(return json.Document.parse)", "error: attempt to index"},
        {R"(return json.Document():get({}))", "error: string expected"},
    });
}

// Unlike json.load, parseFile reports a missing file by returning nil and a message, while save
// raises an error. The message is compared inside the chunk because it contains the temporary
// path.
TEST_F(RapidJsonModule, DocumentFiles) {
    TestSupport::TempDir dir("rapidjson-doc");
    TestSupport::Put(dir.path() / "in.json", "\xEF\xBB\xBF[1,{\"k\":\"v\"}]");
    const std::string d = "local d = [[" + dir() + "/]]; ";
    Check({
        {(d + "local doc = json.Document(); return tostring(doc:parseFile(d .. 'in.json')) .. doc:stringify()").c_str(),
         "true[1,{\"k\":\"v\"}]"},
        {(d + "local ok, e = json.Document():parseFile(d .. 'missing.json')"
              "; return tostring(ok) .. ' ' .. tostring(e == 'error while open file: ' .. d .. 'missing.json')")
             .c_str(),
         "nil true"},
        {(d + "return json.Document('{\"a\":[]}'):save(d .. 'out.json', {pretty = true})").c_str(), "true"},
        {(d + "return json.Document():save(d .. 'no/dir/x.json')").c_str(), "error: error while open file: "},
    });
    EXPECT_EQ(TestSupport::Slurp(dir.path() / "out.json"), "{\n    \"a\": []\n}");
}

// The first case uses one validator four times: the valid last value must pass after two failures,
// so validate may not carry an earlier result over. A failure names the value's place, the keyword
// and the schema's place. Where the schema is built inside the SchemaValidator call, no variable
// refers to it afterwards, so the validator itself has to keep it alive.
TEST_F(RapidJsonModule, SchemaValidation) {
    // In the recursive array schema, json.array() is needed because an unmarked empty table counts
    // as an object and would fail the type check. There {{1}} fails because the innermost 1 is not
    // an array.
    Check({
        {R"(local schema = json.SchemaDocument({type = "object", required = {"name"},
                                                properties = {age = {type = "integer", minimum = 0}}})
            local v = json.SchemaValidator(schema)
            local r = {}
            r[1] = tostring(v:validate(json.Document('{"name":"a","age":3}')))
            r[2] = select(2, v:validate({name = "x", age = -1}))
            r[3] = select(2, v:validate(json.object()))
            r[4] = tostring(v:validate({name = "again"}))
            return table.concat(r, " | "))",
         R"(true | value at #/age fails "minimum" of schema #/properties/age | value at # fails "required" of schema # | true)"},
        {R"(local v = json.SchemaValidator(json.SchemaDocument('{"type":"array","items":{"type":"string"}}'))
            return tostring(v:validate({"a", "b"})) .. " " .. tostring(v:validate({"a", 1})))",
         "true false"},
        {R"(local v = json.SchemaValidator(json.SchemaDocument(json.Document('{"enum":[1,2]}')))
            return tostring(v:validate(2)) .. " " .. tostring(v:validate(3)))",
         "true false"},
        {R"(local v = json.SchemaValidator(json.SchemaDocument('{"type":"string"}')); return v:validate(print))",
         "error: unsupported value type : function"},
        {R"(return json.SchemaDocument('{bad'))", "error: Missing a name for object member. (1)"},
        // Schemas that reach themselves again for the same value would recurse without end in
        // RapidJSON; they are refused. Recursion through a nested value is fine.
        {R"(return json.SchemaDocument('{"$ref":"#"}'))", "error: schema reaches itself again"},
        {R"(return json.SchemaDocument('{"allOf":[{"$ref":"#"}]}'))", "error: schema reaches itself again"},
        {R"(return json.SchemaDocument('{"not":{"anyOf":[{"$ref":"#/not"}]}}'))", "error: schema reaches itself again"},
        {R"(return json.SchemaDocument('{"definitions":{"a":{"$ref":"#/definitions/b"},"b":{"oneOf":[{"$ref":"#/definitions/a"}]}},"$ref":"#/definitions/a"}'))",
         "error: schema reaches itself again"},
        {R"(local v = json.SchemaValidator(json.SchemaDocument('{"type":"array","items":{"$ref":"#"}}'))
            return tostring(v:validate({json.array(), {json.array()}})) .. " " .. tostring(v:validate({{1}})))",
         "true false"},
        {R"(return json.SchemaValidator(5))", "error: rapidjson.SchemaDocument expected"},
        {R"(return json.SchemaValidator(json.Document()))", "error: rapidjson.SchemaDocument expected"},
    });
}

// Leaving the argument out gives a schema that accepts any value, but an explicit nil is refused,
// so the two must be told apart by argument count and not by value. An empty table works as the
// schema {} and also accepts everything.
TEST_F(RapidJsonModule, SchemaDocumentArguments) {
    Check({
        {"local v = json.SchemaValidator(json.SchemaDocument()) return tostring(v:validate({1, 'x', {a = false}}))",
         "true"},
        {"return json.SchemaDocument(nil)", "error: table or string expected, got nil"},
        {"return json.SchemaDocument(10)", "error: table or string expected, got number"},
        {"return json.SchemaDocument(true)", "error: table or string expected, got boolean"},
        {"return tostring(json.SchemaValidator(json.SchemaDocument({})):validate(5))", "true"},
    });
}

TEST_F(RapidJsonModule, LoneLowSurrogatesAreRefused) {
    Check({
        {"return select(2, json.decode('\"\\\\udc00\"'))", "The surrogate pair in string is invalid. (1)"},
        {"return select(2, json.decode('[\"a\", \"x\\\\udfff\"]'))", "The surrogate pair in string is invalid. (8)"},
        // An earlier syntax error is reported first; a later one comes after the refusal.
        {"return select(2, json.decode('[tru, \"\\\\udc00\"]'))", "Invalid value. (4)"},
        {"return select(2, json.decode('[\"\\\\udc00\", tru]'))", "The surrogate pair in string is invalid. (2)"},
        // Pairs, escaped backslashes and raw bytes are not escapes of a lone low surrogate.
        {"return json.decode('\"\\\\ud83d\\\\ude00\"') == '\\240\\159\\152\\128'", "true"},
        {"return json.decode('\"\\\\\\\\udc00\"')", "\\udc00"},
        {"return json.decode('\"\\237\\176\\128\"') == '\\237\\176\\128'", "true"},
        {"return select(2, json.Document():parse('\"\\\\udc00\"'))", "The surrogate pair in string is invalid. (1)"},
        {"return json.Document('{\"k\": \"\\\\udc00\"}')", "error: The surrogate pair in string is invalid. (7)"},
    });
}

// A finalizer that runs a module function while another call of the module is building its
// result must get a work area of its own.
TEST_F(RapidJsonModule, FinalizersMayUseTheModuleDuringACall) {
    // Each round drops 500 tables with a finalizer, then decodes a text large enough for the
    // collector to run during the call. inside counts finalizers that ran while busy was set; if
    // it stays zero the test fails, as it would have proved nothing. Results are compared with
    // sorted keys because traversal order may differ between tables. The final collectgarbage runs
    // the remaining finalizers before bad is read.
    EXPECT_EQ(Run(R"lua(
        local inside, bad = 0, 0
        local busy = false
        local function finalizer()
            if busy then inside = inside + 1 end
            if json.encode(json.decode('[1,{"a":"b"}]'), {sort_keys = true}) ~= '[1,{"a":"b"}]' then bad = bad + 1 end
        end
        local parts = {}
        for i = 1, 20000 do parts[i] = string.format('{"k%d":[%d,"v%d",{"x":%d.5}]}', i, i, i, i) end
        local text = "[" .. table.concat(parts, ",") .. "]"
        local expected = json.encode(json.decode(text), {sort_keys = true})
        for round = 1, 5 do
            for _ = 1, 500 do setmetatable({}, {__gc = finalizer}) end
            busy = true
            local value = json.decode(text)
            busy = false
            if json.encode(value, {sort_keys = true}) ~= expected then return "corrupted decode" end
        end
        collectgarbage()
        if inside == 0 then return "no finalizer ran inside decode" end
        return "bad " .. bad)lua"),
              "bad 0");
}

// Decoding allows 1000 levels but encoding defaults to 128, so a decoded value may need a larger
// max_depth to be written again. The lengths follow from the nesting: 20000 wraps around an empty
// table make 20001 pairs, or 40002 characters. With a key, each wrap adds the six characters of
// {"a":}, giving 120000 plus 2 for the innermost {}.
TEST_F(RapidJsonModule, DeepValues) {
    Check({
        // 1000 levels decode; encoding them needs a max_depth that allows it.
        {"local v = json.decode(string.rep('[', 1000) .. string.rep(']', 1000)); return json.encode(v)",
         "error: max_depth (128)"},
        {"local v = json.decode(string.rep('[', 1000) .. string.rep(']', 1000))"
         "; return #json.encode(v, {max_depth = 1000})",
         "2000"},
        {"local t = {} for _ = 1, 20000 do t = {t} end; return #json.encode(t, {max_depth = 30000})", "40002"},
        {"local t = {} for _ = 1, 20000 do t = {a = t} end"
         "; return #json.encode(t, {max_depth = 30000, sort_keys = true})",
         "120002"},
        {"local t = {} for _ = 1, 100 do t = {a = t} end"
         "; return json.encode(json.decode(json.encode(t, {pretty = true}))) == json.encode(t)",
         "true"},
    });
}

}  // namespace
