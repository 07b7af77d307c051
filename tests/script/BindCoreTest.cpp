// The binder's type surface: Host paths, constructors, overloads, fields and properties,
// inheritance, statics, enums, value types, byte arrays and numbers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/bind/Binder.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Exercises the binder from the script side: short Lua chunks run in a fresh host, and their
// results or error texts are compared as strings. Ok runs setup code, Eval returns an expression's
// value as text, and Run returns the error text, which is empty on success. Objects that a chunk
// stores in globals stay available to the later chunks of the same test. The native functions
// below are an exception, since they are added to the binder before a new state is opened.
class BindCoreTest : public LuaTest {};

// Native members: the receiver at 1, the arguments after it.
int NativeArgCount(lua_State* L) {
    // Says whether the receiver is an engine object or another host value, then counts the
    // arguments without it. ArgCount(1, 2) on a Shape has three stack slots and gives "host:2".
    // lua_pushstring copies the text, so the temporary string may die afterwards.
    lua_pushstring(L, (std::string(Orvane::Bind::detail::ToAnyObject(L, 1) ? "object" : "host") + ":" +
                       std::to_string(lua_gettop(L) - 1)).c_str());
    // A Lua C function returns the number of results it leaves on top of the stack.
    return 1;
}
// Shares its name with a member the type already registers, so the text "native" shows which of
// the two was called.
int NativeReplaced(lua_State* L) {
    lua_pushliteral(L, "native");
    return 1;
}
// Takes no receiver, because it is called on the type itself with a dot.
int NativeStatic(lua_State* L) {
    lua_pushinteger(L, 99);
    return 1;
}

TEST_F(BindCoreTest, NativeMembersJoinTheTypeAndWinOverRegisteredOnes) {
    // The type path is written without the Host prefix. The last argument marks a static member:
    // false for the two that take a receiver, true for Version.
    Orvane::Bind::AddNativeMethod("BindTest.Shape", "ArgCount", &NativeArgCount, false);
    Orvane::Bind::AddNativeMethod("BindTest.Shape", "Replaced", &NativeReplaced, false);
    Orvane::Bind::AddNativeMethod("BindTest.Shape", "Version", &NativeStatic, true);
    // They apply to states opened afterwards.
    Orvane::Bind::CloseHost(L);
    // The fixture's state was opened before the members were added, so it is closed, host first,
    // and replaced with a new one.
    lua_close(L);
    L = luaL_newstate();
    // A new state has no standard libraries until they are opened here.
    luaL_openlibs(L);
    Orvane::Bind::OpenHost(L);
    EXPECT_EQ(Eval("Host.BindTest.Shape():ArgCount(1, 2)"), "host:2");
    EXPECT_EQ(Eval("Host.BindTest.Square():ArgCount()"), "host:0");  // inherited
    EXPECT_EQ(Eval("Host.BindTest.Shape():Replaced()"), "native");
    EXPECT_EQ(Eval("Host.BindTest.Shape.Version()"), "99");
}

TEST_F(BindCoreTest, TypesAreReachableByNamespaceAndName) {
    EXPECT_EQ(Eval("type(Host.ByteBuffer)"), "table");
    EXPECT_EQ(Eval("type(Host.Engine.Vector3)"), "table");
    EXPECT_EQ(Eval("type(Host.Orvane.IO.MemoryStream)"), "table");
    EXPECT_EQ(Eval("type(Host.CustomDataStruct.StreamBuffer)"), "table");
    EXPECT_EQ(Eval("type(Host.BindTest.Shape)"), "table");
    // IsNull is a global function and does not live under Host.
    EXPECT_EQ(Eval("type(IsNull)"), "function");
}

TEST_F(BindCoreTest, ConstructorsChooseByArgumentCount) {
    Ok("a = Host.BindTest.Shape() b = Host.BindTest.Shape('tri') c = Host.BindTest.Shape('quad', 4)");
    // No arguments, one and two each pick a different constructor, and the defaults show in the
    // names. Three arguments match none, which gives the overload error below.
    EXPECT_EQ(Eval("a.name .. ',' .. b.name .. ',' .. c.name .. ':' .. c.sides"), "shape,tri,quad:4");
    EXPECT_NE(Run("Host.BindTest.Shape(1, 2, 3)").find("no overload of Host.BindTest.Shape"), std::string::npos);
    // Types that are not constructible say so.
    EXPECT_NE(Run("Host.BindTest.Sink()").find("attempt to call"), std::string::npos);
}

TEST_F(BindCoreTest, OverloadsResolveByCountAndLuaType) {
    Ok("s = Host.BindTest.Shape()");
    // Count decides first, so (2, 5) goes to the pair overload and gives 7. With one argument the
    // Lua type decides: 3 is an integer, 3.5 a float and 'x' a string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"s:Describe(3)", "int 3"},
        {"s:Describe(3.5)", "float"},
        {"s:Describe('x')", "string x"},
        {"s:Describe(2, 5)", "pair 7"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(Eval(call), expected) << call;
    // A boolean converts to none of the parameter types. The error lists the argument types that
    // were given and the signatures that could have been used.
    const std::string error = Run("s:Describe(true)");
    EXPECT_NE(error.find("no overload of Host.BindTest.Shape.Describe takes (bool)"), std::string::npos) << error;
    EXPECT_NE(error.find("Describe(int v) -> string"), std::string::npos) << error;
    // A single signature names the argument that did not convert, and extra arguments.
    const std::string single = Run("Host.ByteBuffer():WriteInt('x')");
    EXPECT_NE(single.find("WriteInt(int v) -> void: argument 1 (v): "), std::string::npos) << single;
    const std::string extra = Run("Host.ByteBuffer():WriteInt(1, 2)");
    EXPECT_NE(extra.find("2 arguments given, at most 1 taken"), std::string::npos) << extra;
}

TEST_F(BindCoreTest, PrimitiveArgumentsConvertAsTheGeneralPathDoes) {
    // Single-signature members with primitive parameters read their arguments straight off the
    // stack; what converts and what fails (and how it is worded) is the same as through Values.
    struct Case {
        const char* code;
        const char* error;  // "" when the call succeeds
    };
    // The rows run in order on the same b and s, so what the successful ones write adds up and is
    // checked after the loop. A failing row must leave no trace.
    const Case cases[] = {
        {"b:WriteInt(7)", ""},
        {"b:WriteInt(7.0)", ""},                                    // integral float
        {"b:WriteInt(7.5)", "not an integral value"},
        {"b:WriteInt('7')", "argument 1 (v)"},                      // strings are not numbers
        {"b:WriteInt(1 << 40)", "int"},                             // out of range
        {"b:WriteInt()", "argument 1"},                             // missing: the general path's wording
        {"b:WriteFloat(2)", ""},                                    // integer as float
        {"b:WriteString('abc')", ""},
        {"b:WriteString(5)", "argument 1"},                         // numbers are not strings
        {"s.sides = 4.0", ""},
        {"s.sides = '4'", "cannot set sides"},
        {"s.name = 'x\\0y'", ""},
        {"s.big = math.maxinteger", ""},
        {"s.suit = 7", ""},
    };
    Ok("b = Host.ByteBuffer() s = Host.BindTest.Shape()");
    for (const Case& c : cases) {
        const std::string error = Run(c.code);
        // Success needs its own exact comparison, because searching for an empty text would match
        // any error.
        if (*c.error == '\0') EXPECT_EQ(error, "") << c.code;
        else EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // Two 4-byte ints, a 4-byte float and 3 raw characters make 15, so the string has no length
    // prefix and the failed writes added nothing.
    EXPECT_EQ(Eval("#b:ToBytes()"), "15");  // 7, 7, 2.0f and "abc"
    // sides prints as 4 and not 4.0, so the float was stored as an integer, and the failed '4' did
    // not change it. The name keeps its zero byte and has length 3.
    EXPECT_EQ(Eval("s.sides .. ',' .. #s.name .. ',' .. s.suit"), "4,3,7");
    EXPECT_EQ(Eval("s.big == math.maxinteger"), "true");
}

TEST_F(BindCoreTest, FieldsAndPropertiesReadAndWrite) {
    Ok("s = Host.BindTest.Shape('a') s.name = 'renamed' s.sides = 6");
    EXPECT_EQ(Eval("s.name .. s.sides"), "renamed6");
    EXPECT_EQ(Eval("s.area"), "0.0");
    // Writing to a property without a setter raises an error that names the full path.
    const std::string readOnly = Run("s.area = 3");
    EXPECT_NE(readOnly.find("Host.BindTest.Shape.area is read-only"), std::string::npos) << readOnly;
    const std::string unknown = Run("s.nothing = 3");
    EXPECT_NE(unknown.find("Host.BindTest.Shape has no member named 'nothing'"), std::string::npos) << unknown;
    const std::string wrongType = Run("s.sides = 'six'");
    EXPECT_NE(wrongType.find("cannot set sides"), std::string::npos) << wrongType;
    // Reading an unknown member gives nil, while writing one, as above, is an error.
    EXPECT_EQ(Eval("s.nothing"), "nil");
}

TEST_F(BindCoreTest, InheritanceFlattensBaseMembersAndDerivedHides) {
    Ok("q = Host.BindTest.Square() q.side = 3");
    // 3 * 3 is computed by the derived class although the property belongs to the base, and the
    // result is a float.
    EXPECT_EQ(Eval("q.area"), "9.0");            // virtual through the base's property
    EXPECT_EQ(Eval("q.name"), "square");         // base field
    EXPECT_EQ(Eval("q:Describe(1)"), "int 1");   // base method
    EXPECT_EQ(Eval("q:Kind()"), "square");       // derived hides base
    // A base method called with a derived receiver, and a wrong receiver named.
    EXPECT_EQ(Eval("Host.BindTest.Shape().Kind(q)"), "shape");
    // Calling with a dot passes 5 as the receiver, which must be rejected before the method runs.
    const std::string error = Run("local s = Host.BindTest.Shape() s.Kind(5)");
    EXPECT_NE(error.find("expected a Host.BindTest.Shape receiver, got integer"), std::string::npos) << error;
}

TEST_F(BindCoreTest, StaticsAndEnums) {
    EXPECT_EQ(Eval("Host.BindTest.Shape.Twice(21)"), "42");
    // Static fields are written through the type table and need no instance.
    Ok("Host.BindTest.Shape.counter = 5");
    EXPECT_EQ(Eval("Host.BindTest.Shape.counter"), "5");
    const std::string error = Run("Host.BindTest.Shape.created = 1");
    EXPECT_NE(error.find("Host.BindTest.Shape.created is read-only"), std::string::npos) << error;
    EXPECT_EQ(Eval("Host.BindTest.Suit.Spades"), "7");
    // Enum members are plain Lua integers, which is why the field below takes Suit.Spades and
    // reads back as 7.
    EXPECT_EQ(Eval("math.type(Host.BindTest.Suit.Hearts)"), "integer");
    Ok("s = Host.BindTest.Shape() s.suit = Host.BindTest.Suit.Spades");
    EXPECT_EQ(Eval("s.suit"), "7");
    EXPECT_EQ(Eval("Host.Engine.Space.Self"), "1");
}

TEST_F(BindCoreTest, HostErrorsBecomeLuaErrorsWithThePosition) {
    const std::string error = Run("local s = Host.BindTest.Shape('box')\n s:Fail()");
    EXPECT_NE(error.find("\"test\"]:2: shape refused: box"), std::string::npos) << error;
    EXPECT_NE(error.find("shape refused: box"), std::string::npos) << error;
    // Scripts can catch it.
    Ok("ok, msg = pcall(function() Host.BindTest.Shape('x'):Fail() end)");
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_NE(Global("msg").find("shape refused: x"), std::string::npos);
}

TEST_F(BindCoreTest, NumbersKeepIntegerAndFloatAndSixtyFourBits) {
    // This is 2^53 + 1. Passing through a double would round it to 9007199254740992, so the exact
    // digits show that it stays an integer.
    Ok("s = Host.BindTest.Shape() s.big = 9007199254740993");
    EXPECT_EQ(Eval("s.big"), "9007199254740993");
    EXPECT_EQ(Eval("math.type(s.big)"), "integer");
    // The largest signed 64-bit value must survive the round trip as well.
    Ok("s.big = math.maxinteger");
    EXPECT_EQ(Eval("s.big == math.maxinteger"), "true");
    Ok("s.sides = 3.0");  // an integral float converts
    EXPECT_EQ(Eval("math.type(s.sides)"), "integer");
    // 3.5 has a fractional part, so it is refused rather than rounded or cut off.
    EXPECT_NE(Run("s.sides = 3.5").find("not an integral value"), std::string::npos);
}

TEST_F(BindCoreTest, ByteBufferRoundTripsBytesAsStrings) {
    // Writes 4 bytes for the int, 8 for the double and 3 raw ones, 15 in all. The second buffer is
    // built from those bytes so that they can be read back.
    Ok("b = Host.ByteBuffer() b:WriteInt(-2) b:WriteDouble(0.5) b:WriteBytes('\\0\\1\\255')"
       " bytes = b:ToBytes() r = Host.ByteBuffer(bytes)");
    EXPECT_EQ(Eval("type(bytes) .. #bytes"), "string15");
    // -2 as a big-endian int is FF FF FF FE, so byte 4 is 254. The raw bytes begin after 4 + 8 =
    // 12, so byte 13 is the 0.
    EXPECT_EQ(Eval("bytes:byte(4) .. ',' .. bytes:byte(13)"), "254,0");  // big-endian int, then the raw bytes
    // Reads must follow the order of the writes, since each one continues where the last stopped.
    // ReadBytes then returns the three bytes that remain.
    EXPECT_EQ(Eval("r:ReadInt()"), "-2");
    EXPECT_EQ(Eval("r:ReadDouble()"), "0.5");
    EXPECT_EQ(Eval("(function() local s = r:ReadBytes() return #s .. ':' .. s:byte(1) .. ',' .. s:byte(3) end)()"),
              "3:0,255");
    Ok("w = Host.ByteBuffer() w:WriteString('h\\0i')");
    // The embedded zero counts as a character, so the length read back is 3.
    EXPECT_EQ(Eval("#Host.ByteBuffer(w:ToBytes()):ReadString()"), "3");
}

TEST_F(BindCoreTest, ValueTypesHaveArithmeticEqualityAndFields) {
    Ok("V = Host.Engine.Vector3 a = V(1, 2, 3) b = V(4, 5, 6)");
    // The fields are floats, so results print as 5.0 and not 5. (2 * a) checks the scalar on the
    // left, Dot is 4 + 10 + 18 = 32, and the magnitude is the square root of 14, about 3.74.
    // Comparing with a Vector2 gives false instead of an error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"(a + b).x", "5.0"},     {"(b - a).z", "3.0"},         {"(a * 2).y", "4.0"},
        {"(2 * a).z", "6.0"},     {"(b / 2).x", "2.0"},         {"(-a).x", "-1.0"},
        {"a == V(1, 2, 3)", "true"}, {"a == b", "false"},       {"a ~= b", "true"},
        {"V.Dot(a, b)", "32.0"},  {"V.zero == V(0, 0, 0)", "true"}, {"a.magnitude > 3.7", "true"},
        {"tostring(a):find('1') ~= nil", "true"},
        {"a == Host.Engine.Vector2(1, 2)", "false"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;
    // Set changes the vector in place and replaces the x written just before: 7 + 8 + 9 = 24.
    Ok("a.x = 10 a:Set(7, 8, 9)");
    EXPECT_EQ(Eval("a.x + a.y + a.z"), "24.0");
    // The identity rotation must return the vector unchanged, which also covers quaternion times
    // vector.
    Ok("q = Host.Engine.Quaternion.identity p = q * V(1, 0, 0)");
    EXPECT_EQ(Eval("p == V(1, 0, 0)"), "true");
    // Colors add channel by channel, so green is 0 + 1 and alpha is 1 + 0.
    Ok("c = Host.Engine.Color(1, 0, 0, 1) + Host.Engine.Color(0, 1, 0, 0)");
    EXPECT_EQ(Eval("c.g .. ',' .. c.a"), "1.0,1.0");
    Ok("r = Host.Engine.Rect(0, 0, 10, 10)");
    EXPECT_EQ(Eval("r:Contains(Host.Engine.Vector2(5, 5))"), "true");
    EXPECT_EQ(Eval("r.center.x"), "5.0");
}

TEST_F(BindCoreTest, HostObjectsAreOwnedByTheirUserdataAndClose) {
    // <close> closes the buffer when the do block ends. keep refers to the same userdata, so it
    // outlives the block but points to a closed object.
    Ok("do local b <close> = Host.ByteBuffer() b:WriteInt(1) keep = b end");
    EXPECT_EQ(Eval("IsNull(keep)"), "true");
    const std::string error = Run("keep:WriteInt(2)");
    EXPECT_NE(error.find("the host object has been closed"), std::string::npos) << error;
    EXPECT_EQ(Eval("IsNull(Host.ByteBuffer())"), "false");
    // Closed from inside a call on it: the call finishes on the live object.
    Ok("s = Host.BindTest.Shape('kept') got = s:Visit(function() getmetatable(s).__close(s) end)");
    EXPECT_EQ(Global("got"), "kept");
    EXPECT_EQ(Eval("IsNull(s)"), "true");
    EXPECT_EQ(Eval("Host.ByteBuffer():IsNull()"), "false");
}

}  // namespace
}  // namespace BindFixture
