/*
 * Registers the fixture types with the reflection registry and gives script tests a Lua state of
 * their own, with helpers that run code and return the outcome as text. RegisterTypes has to run
 * before tests use the types; SetUp then makes new Sink and Pending objects and opens the host on
 * a new state, and TearDown undoes this. Eval builds on Run and Global: Run executes a chunk and
 * reports its error, and Global reads back the result the chunk stored. C++ tests and scripts meet
 * in the static Current pointers, which both sides read.
 */
#include "tests/script/BindTestSupport.h"

#include <stdexcept>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/NetTypes.h"
#include "script/bind/Binder.h"

namespace BindFixture {

// Static, so its value carries over from test to test; SetUp does not reset it. Scripts read it
// through the static property "created".
int Shape::created = 0;

// Puts the shape's name in the message, so a test can tell that the host exception's text reached
// the script error.
void Shape::Fail() const { throw Engine::ArgumentError("shape refused: " + name); }

// The reference lets SetUp replace and TearDown reset the one static pointer. Between tests it is
// null, so it must not be dereferenced outside a running test.
std::shared_ptr<Sink>& Sink::Current() {
    static std::shared_ptr<Sink> sink;
    return sink;
}

std::shared_ptr<Pending>& Pending::Current() {
    static std::shared_ptr<Pending> pending;
    return pending;
}

namespace {
// Registered by address as a static field, so scripts work on this variable directly. SetUp does
// not reset it, and a value written by one test is still there for the next.
int counter = 0;
}

void RegisterTypes() {
    RegisterNetTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    // Lets several suites call RegisterTypes in one process: when BeginModule returns false, the
    // adds below are skipped. RegisterNetTypes stands before this check and runs on every call.
    if (!r.BeginModule("bindtest")) return;
    using Engine::TypeKind;
    r.Add<Suit>("BindTest::Suit", TypeKind::Enum)
        .ScriptPath("Host.BindTest.Suit")
        .EnumValue("Hearts", Suit::Hearts)
        .EnumValue("Spades", Suit::Spades);
    // Describe is overloaded, so each static_cast names the signature whose address is taken;
    // without it the template could not deduce the member. The four share one script name, and the
    // arguments of a call decide between them.
    r.Add<Shape>("BindTest::Shape", TypeKind::HostClass)
        .ScriptPath("Host.BindTest.Shape")
        .Constructor<>()
        .Constructor<std::string>({"name"})
        .Constructor<std::string, int>({"name", "sides"})
        .Field("name", &Shape::name)
        .Field("sides", &Shape::sides)
        .Field("big", &Shape::big)
        .Field("suit", &Shape::suit)
        .Property("area", &Shape::Area)
        .Method("Describe", static_cast<std::string (Shape::*)(int) const>(&Shape::Describe), {"v"})
        .Method("Describe", static_cast<std::string (Shape::*)(double) const>(&Shape::Describe), {"v"})
        .Method("Describe", static_cast<std::string (Shape::*)(const std::string&) const>(&Shape::Describe), {"s"})
        .Method("Describe", static_cast<std::string (Shape::*)(int, int) const>(&Shape::Describe), {"a", "b"})
        .Method("Kind", &Shape::Kind)
        .Method("Fail", &Shape::Fail)
        .Method("Visit", &Shape::Visit, {"fn"})
        .Method("Replaced", [](const Shape&) { return std::string("registered"); })
        .StaticField("counter", &counter)
        .StaticProperty("created", [] { return Shape::created; })
        .StaticMethod("Twice", [](int v) { return 2 * v; }, {"v"});
    // Kind is registered again here although Shape has it, so a Square answers with its own
    // version, while members it lacks are found through the base.
    r.Add<Square>("BindTest::Square", TypeKind::HostClass)
        .ScriptPath("Host.BindTest.Square")
        .Base<Shape>()
        .Constructor<>()
        .Field("side", &Square::side)
        .Method("Kind", &Square::Kind);
    r.Add<Pending>("BindTest::Pending", TypeKind::HostClass)
        .ScriptPath("Host.BindTest.Pending")
        .StaticProperty("Current", [] { return Pending::Current(); })
        .Method("IsDone", &Pending::IsDone);
    // The lambda reads Current() at each access, so scripts get the Sink made for the running test
    // and not the one that existed at registration.
    r.Add<Sink>("BindTest::Sink", TypeKind::HostClass)
        .ScriptPath("Host.BindTest.Sink")
        .StaticProperty("Current", [] { return Sink::Current(); })
        .Field("action", &Sink::action)
        .Field("actionString", &Sink::actionString)
        .Field("actionInt", &Sink::actionInt)
        .Field("funcIntBool", &Sink::funcIntBool)
        .Field("actionIntString", &Sink::actionIntString)
        .Field("actionIntBytes", &Sink::actionIntBytes)
        .Field("actionUShortString", &Sink::actionUShortString)
        .Field("actionULongULong", &Sink::actionULongULong)
        .Field("actionStringULong", &Sink::actionStringULong)
        .Field("actionStringULongULong", &Sink::actionStringULongULong)
        .Field("actionStringBool", &Sink::actionStringBool)
        .Field("actionBoolString", &Sink::actionBoolString)
        .Field("actionIntInt", &Sink::actionIntInt)
        .Field("actionShortString", &Sink::actionShortString)
        .Field("actionBool", &Sink::actionBool)
        .Field("actionDouble", &Sink::actionDouble)
        .Field("funcDoubleDoubleDouble", &Sink::funcDoubleDoubleDouble)
        .Field("actionObject", &Sink::actionObject)
        .Field("funcStringString", &Sink::funcStringString)
        .Field("actionPointer", &Sink::actionPointer)
        .Field("actionVector2", &Sink::actionVector2)
        .Field("actionVector3", &Sink::actionVector3)
        .Field("actionStringString", &Sink::actionStringString)
        .Field("getFloat", &Sink::getFloat)
        .Field("setFloat", &Sink::setFloat)
        .Field("getVector2", &Sink::getVector2)
        .Field("setVector2", &Sink::setVector2)
        .Field("getVector3", &Sink::getVector3)
        .Field("setVector3", &Sink::setVector3);
}

// Sink and Pending are made new for each test, so callbacks or flags set by an earlier test cannot
// leak in. OpenHost comes last because it works on the finished state.
void LuaTest::SetUp() {
    Sink::Current() = std::make_shared<Sink>();
    Pending::Current() = std::make_shared<Pending>();
    L = luaL_newstate();
    luaL_openlibs(L);
    Orvane::Bind::OpenHost(L);
}

void LuaTest::TearDown() {
    Sink::Current().reset();
    Pending::Current().reset();
    // CloseHost takes the state, so it has to run before lua_close frees it; L must not be used
    // after that.
    Orvane::Bind::CloseHost(L);
    lua_close(L);
}

namespace {
// Message handler for lua_pcall. It runs where the error was raised, before the stack unwinds, so
// the failing calls are still listed; level 1 leaves out the handler itself. For an error object
// that is no string or number, lua_tostring gives null and the result is the traceback alone.
int Traceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}
}  // namespace

// Returns an empty string on success and the error text otherwise, and leaves the stack as it
// found it.
std::string LuaTest::Run(const std::string& code) {
    lua_pushcfunction(L, Traceback);
    // An absolute index, which stays right when the chunk is pushed above the handler.
    const int handler = lua_gettop(L);
    std::string error;
    // A syntax error stops at the load, so it carries no traceback; only errors raised in
    // lua_pcall pass through the handler.
    if (luaL_loadbuffer(L, code.data(), code.size(), "test") != LUA_OK || lua_pcall(L, 0, 0, handler) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        error = message ? message : "(error object is not a string)";
        // An empty message would look like success to the caller, so it is replaced.
        if (error.empty()) error = "(empty error)";
    }
    // Drops the handler and any error message in one go. With two values on entry the handler is
    // at 3 and an error at 4, and the top goes back to 2. The message was copied into error before
    // this, as Lua may free the string once it is popped.
    lua_settop(L, handler - 1);
    return error;
}

// Wraps the expression in tostring and passes the text through the global __result, so numbers
// keep Lua's form: 1 + 2 gives "3" and 2 * 1.5 gives "3.0". A failure comes back as text starting
// with "error: ", which makes a failed comparison show the cause.
std::string LuaTest::Eval(const std::string& expression) {
    const std::string error = Run("__result = tostring(" + expression + ")");
    if (!error.empty()) return "error: " + error;
    return Global("__result");
}

std::string LuaTest::Global(const std::string& name) {
    lua_getglobal(L, name.c_str());
    // luaL_tolstring turns any value into text, nil included, and pushes that string above the
    // value. Two slots are therefore popped, after the text has been copied.
    std::string text = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return text;
}

}  // namespace BindFixture
