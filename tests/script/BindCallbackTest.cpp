// Script functions as host callbacks: every signature, errors with tracebacks, references
// released when the last copy dies (also off the main thread and during a callback).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/SceneObject.h"
#include "script/bind/Binder.h"
#include "script/bind/ScriptError.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Checks Lua functions stored in C++ std::function fields, and the lifetime of the references
// behind them. A script assigns a function to a field of the current Sink, C++ invokes that field,
// and the script leaves what it saw in the global `got` for comparison as text. Errors are
// followed in both directions, including through nested calls. The derived fixture counts live
// references and watches a weak table to see when a function is really let go.
class BindCallbackTest : public LuaTest {
protected:
    // C++ reaches the same object that scripts address as Host.BindTest.Sink.Current, so a field
    // set on one side is seen on the other.
    Sink& sink() { return *Sink::Current(); }
    /// Installs `fn` (Lua source) as Sink.Current.<field>.
    void Set(const std::string& field, const std::string& fn) {
        // The source is pasted in as an expression, so it must be a complete function literal.
        // Assigning to a field that already holds a callback replaces it.
        Ok("Host.BindTest.Sink.Current." + field + " = " + fn);
    }
};

// One row per callback signature: the field to fill, the script to put there, the C++ call that
// fires it and the text expected in `got`.
struct Case {
    const char* field;
    const char* lua;  // sets `got`
    // Each lambda calls its field with typed C++ arguments, so the conversion to Lua starts from
    // the field's own signature.
    std::function<void(Sink&)> call;
    // Lua's text form of the result, which also tells the number kinds apart: an integer prints as
    // 42, a float as 3.0.
    const char* expected;
};

TEST_F(BindCallbackTest, EverySignatureReceivesItsArguments) {
    // Several rows sit on limits: 65535 and -32768 are the ends of their 16-bit types, and
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. The byte row sends {0, 1, 2, 255}
    // and expects a four-byte Lua string whose first and last bytes are 0 and 255, so a zero byte
    // must not end it.
    const std::vector<Case> cases = {
        {"action", "function() got = 'called' end", [](Sink& s) { s.action(); }, "called"},
        {"actionString", "function(a) got = a end", [](Sink& s) { s.actionString("text"); }, "text"},
        {"actionInt", "function(a) got = math.type(a) .. a end", [](Sink& s) { s.actionInt(-5); }, "integer-5"},
        {"actionIntString", "function(a, b) got = a .. '|' .. b end",
         [](Sink& s) { s.actionIntString(404, "not found"); }, "404|not found"},
        {"actionIntBytes", "function(code, b) got = code .. ':' .. #b .. ':' .. b:byte(1) .. ',' .. b:byte(4) end",
         [](Sink& s) { s.actionIntBytes(1001, {0, 1, 2, 255}); }, "1001:4:0,255"},
        {"actionUShortString", "function(a, b) got = a .. b end",
         [](Sink& s) { s.actionUShortString(65535, "bye"); }, "65535bye"},
        {"actionULongULong", "function(a, b) got = a .. '/' .. b end",
         [](Sink& s) { s.actionULongULong(9007199254740993ULL, 1); }, "9007199254740993/1"},
        {"actionStringULong", "function(a, b) got = a .. b end",
         [](Sink& s) { s.actionStringULong("size", 123); }, "size123"},
        {"actionStringULongULong", "function(a, b, c) got = a .. b .. '/' .. c end",
         [](Sink& s) { s.actionStringULongULong("p", 5, 10); }, "p5/10"},
        {"actionStringBool", "function(a, b) got = a .. tostring(b) end",
         [](Sink& s) { s.actionStringBool("slots", true); }, "slotstrue"},
        {"actionBoolString", "function(a, b) got = tostring(a) .. b end",
         [](Sink& s) { s.actionBoolString(false, "denied"); }, "falsedenied"},
        {"actionIntInt", "function(a, b) got = a * b end", [](Sink& s) { s.actionIntInt(6, 7); }, "42"},
        {"actionShortString", "function(a, b) got = a .. b end",
         [](Sink& s) { s.actionShortString(-32768, "x"); }, "-32768x"},
        {"actionBool", "function(a) got = tostring(a) end", [](Sink& s) { s.actionBool(true); }, "true"},
        {"actionDouble", "function(a) got = a end", [](Sink& s) { s.actionDouble(0.25); }, "0.25"},
        {"actionObject", "function(o) got = o.name end",
         [](Sink& s) { s.actionObject(Engine::SceneObject::Create("texture-ish")); }, "texture-ish"},
        {"actionPointer", "function(e) got = e.pointerId .. ':' .. e.position.x end",
         [](Sink& s) {
             Engine::PointerEventData e;
             // x is a float, so 12 arrives as 12.0, while the integer pointerId prints as 2.
             // Together they give "2:12.0".
             e.position = Engine::Vector2(12, 3);
             e.pointerId = 2;
             s.actionPointer(e);
         },
         "2:12.0"},
        {"actionVector2", "function(v) got = v.x + v.y end",
         [](Sink& s) { s.actionVector2(Engine::Vector2(1, 2)); }, "3.0"},
        {"actionVector3", "function(v) got = v.z end",
         [](Sink& s) { s.actionVector3(Engine::Vector3(1, 2, 9)); }, "9.0"},
        {"actionStringString", "function(id, text) got = id .. '=' .. text end",
         [](Sink& s) { s.actionStringString("link1", "Click"); }, "link1=Click"},
        {"setFloat", "function(v) got = v end", [](Sink& s) { s.setFloat(0.5f); }, "0.5"},
        {"setVector2", "function(v) got = v.y end",
         [](Sink& s) { s.setVector2(Engine::Vector2(0, 4)); }, "4.0"},
        {"setVector3", "function(v) got = v.x end",
         [](Sink& s) { s.setVector3(Engine::Vector3(8, 0, 0)); }, "8.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Clears the previous row's result, so a callback that did not run cannot pass on a
        // leftover value.
        Ok("got = nil");
        Set(c.field, c.lua);
        c.call(sink());
        EXPECT_EQ(Global("got"), c.expected);
    }
}

TEST_F(BindCallbackTest, FunctionsReturnTheirResult) {
    // The result comes back through the std::function's return type: 4 % 2 == 0 gives true and 3
    // gives false.
    Set("funcIntBool", "function(id) return id % 2 == 0 end");
    EXPECT_TRUE(sink().funcIntBool(4));
    EXPECT_FALSE(sink().funcIntBool(3));
    Set("funcDoubleDoubleDouble", "function(a, b) return a * b end");
    EXPECT_DOUBLE_EQ(sink().funcDoubleDoubleDouble(1.5, 4.0), 6.0);
    Set("funcStringString", "function(key) return 'L10N:' .. key end");
    EXPECT_EQ(sink().funcStringString("hello"), "L10N:hello");
    Set("getFloat", "function() return 2.5 end");
    EXPECT_FLOAT_EQ(sink().getFloat(), 2.5f);
    // The script builds a host value type itself, and it must come back as an equal C++ value.
    Set("getVector2", "function() return Host.Engine.Vector2(1, 2) end");
    EXPECT_EQ(sink().getVector2(), Engine::Vector2(1, 2));
    Set("getVector3", "function() return Host.Engine.Vector3(3, 2, 1) end");
    EXPECT_EQ(sink().getVector3(), Engine::Vector3(3, 2, 1));
    // A wrong result type is a host error naming it.
    Set("funcIntBool", "function() return 'yes' end");
    // 'yes' counts as true in a Lua condition, but it is not converted to bool. The function
    // itself finishes normally, so the error is a ReflectionError rather than a ScriptError.
    EXPECT_THROW(sink().funcIntBool(1), Engine::ReflectionError);
}

TEST_F(BindCallbackTest, ScriptErrorsBecomeHostExceptionsWithTraceback) {
    // inner is a named global so that the traceback has a name to show for the frame that raised
    // the error.
    Ok("function inner() error('bad packet') end");
    Set("actionIntBytes", "function(code, bytes) inner() end");
    try {
        sink().actionIntBytes(7, {1});
        // Reached only when the call returns normally, which would mean the script error was lost.
        FAIL() << "no exception";
    } catch (const Engine::ScriptError& e) {
        // The message and the traceback are available separately, and what() has to carry the
        // message as well.
        EXPECT_NE(e.message().find("bad packet"), std::string::npos) << e.message();
        EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos) << e.traceback();
        EXPECT_NE(e.traceback().find("inner"), std::string::npos) << e.traceback();
        EXPECT_NE(std::string(e.what()).find("bad packet"), std::string::npos);
    }
    // The state stays usable and balanced.
    const int top = lua_gettop(L);
    Set("action", "function() got = 'fine' end");
    // A new callback must run after the failed one, and the stack depth must be the same after the
    // Set, the call and the read of `got`.
    sink().action();
    EXPECT_EQ(Global("got"), "fine");
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(BindCallbackTest, ErrorsCrossBackThroughNestedCalls) {
    // Lua -> host -> Lua callback -> error: the script's pcall sees the inner message.
    Set("action", "function() error('deep') end");
    // ok and msg are globals so that C++ can read them after the chunk ends. The error passes from
    // the callback through the C++ field call and back into Lua, where pcall turns it into false
    // plus a message.
    Ok("ok, msg = pcall(function() Host.BindTest.Sink.Current.action() end)");
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_NE(Global("msg").find("deep"), std::string::npos) << Global("msg");
    // The text that reaches pcall includes the traceback along with the original message.
    EXPECT_NE(Global("msg").find("stack traceback"), std::string::npos) << Global("msg");
}

TEST_F(BindCallbackTest, CallbacksNestInsideEachOtherAndRecoverFromInnerErrors) {
    // Host -> Lua -> host -> Lua ...: each level runs inside the previous one; an inner error
    // caught by the script leaves the outer calls intact, and later calls still work.
    Ok("depth = 0 trail = ''");
    // Traced for actionInt(3): it calls 2, which calls 1, which calls 0 under pcall, so depth
    // reaches 4. Level 0 raises before it can append its number, level 1 records "caught;" and
    // then 1, and the outer levels append 2 and 3 as they unwind. The trail is therefore
    // "caught;123".
    Set("actionInt",
        "function(n) depth = depth + 1 local cb = Host.BindTest.Sink.Current.actionInt"
        " if n == 1 then local ok = pcall(cb, 0) trail = trail .. (ok and 'ok' or 'caught') .. ';'"
        " elseif n == 0 then error('innermost') else cb(n - 1) end trail = trail .. n end");
    // Repeating the run shows that a caught inner error leaves nothing behind that changes the
    // next round.
    for (int round = 0; round < 3; ++round) {
        Ok("depth = 0 trail = ''");
        sink().actionInt(3);
        EXPECT_EQ(Global("depth"), "4");
        EXPECT_EQ(Global("trail"), "caught;123");
    }
    // Starting at 0 goes straight to the error with no pcall around it, so the failure reaches C++
    // as a ScriptError.
    EXPECT_THROW(sink().actionInt(0), Engine::ScriptError);
    Set("actionString", "function(s) got = s end");
    sink().actionString("after");
    EXPECT_EQ(Global("got"), "after");
}

TEST_F(BindCallbackTest, StringArgumentsKeepEveryByte) {
    // Reports the length, then the text with each zero byte shown as '0'. gsub also returns a
    // replacement count, but as an operand of `..` it yields just its first value.
    Set("actionIntString", "function(n, s) got = #s .. ':' .. s:gsub('%z', '0') end");
    // The explicit lengths keep the embedded zeros, since building a std::string from a bare
    // literal stops at the first one. "a\0b" with length 3 gives "3:a0b".
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\0b", 3), "3:a0b"},
        {std::string("\0", 1), "1:0"},
        {"", "0:"},
        {std::string(40, 'x'), "40:" + std::string(40, 'x')},
        {std::string(40, 'x') + std::string("\0y", 2), "42:" + std::string(40, 'x') + "0y"},
    };
    for (const auto& [text, expected] : cases) {
        sink().actionIntString(1, text);
        EXPECT_EQ(Global("got"), expected);
        std::string copy = text;  // another buffer with the same bytes
        // The second call must give the same result, so the outcome depends on the bytes and not
        // on where they are stored.
        sink().actionIntString(1, copy);
        EXPECT_EQ(Global("got"), expected);
    }
}

TEST_F(BindCallbackTest, HostFunctionsAreCallableFromScripts) {
    // The field holds a C++ lambda here, and the script reads it into f and calls it like any
    // function. It forwards to the Lua callback in actionString, so f(5, 'x') goes from Lua to C++
    // and back to Lua with "5x".
    sink().actionIntString = [](int code, std::string text) { Sink::Current()->actionString(std::to_string(code) + text); };
    Set("actionString", "function(s) got = s end");
    Ok("local f = Host.BindTest.Sink.Current.actionIntString f(5, 'x')");
    EXPECT_EQ(Global("got"), "5x");
}

// Adds a way to see whether the garbage collector can reclaim an installed callback. The reference
// count shows what the binder holds, and the weak table shows whether the function is really gone.
class BindRefTest : public BindCallbackTest {
protected:
    /// Installs a fresh function that a weak table also sees.
    void Install(const std::string& field) {
        // The do block ends the local f, so the Sink field is left as the strong holder. The weak
        // table does not keep its value alive.
        Ok("weak = setmetatable({}, {__mode = 'v'}) do local f = function() end weak[1] = f"
           " Host.BindTest.Sink.Current." + field + " = f end");
    }
    bool Collected() {
        // Two full cycles are run because an object with a finalizer is freed in a later cycle
        // than the one that finalizes it.
        Ok("collectgarbage() collectgarbage()");
        return Eval("weak[1] == nil") == "true";
    }
};

TEST_F(BindRefTest, DroppingTheLastCopyReleasesTheReference) {
    // The tests compare with this starting count, so references that already exist do not matter.
    const std::size_t before = Orvane::Bind::LiveCallbackRefs(L);
    Install("action");
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before + 1);
    // Copying the std::function shares the Lua function, so clearing the field alone must not
    // release it.
    std::function<void()> copy = sink().action;
    sink().action = nullptr;
    EXPECT_FALSE(Collected());  // the copy still holds it
    copy = nullptr;
    // Dropping the last copy on the main thread takes effect at once, without a Tick.
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before);
    EXPECT_TRUE(Collected());
}

TEST_F(BindRefTest, ReplacingThroughScriptsReleasesTheOldOne) {
    const std::size_t before = Orvane::Bind::LiveCallbackRefs(L);
    // Each assignment drops the function before it, and the nil that follows drops the fiftieth.
    for (int i = 0; i < 50; ++i) Ok("Host.BindTest.Sink.Current.actionInt = function(a) got = a end");
    Ok("Host.BindTest.Sink.Current.actionInt = nil");
    // Arguments converted for calls that did not keep them are released too.
    Ok("local s = Host.BindTest.Shape() for i = 1, 20 do pcall(s.Describe, s, function() end) end");
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before);
}

TEST_F(BindRefTest, DroppedOffTheMainThreadIsReleasedAtTick) {
    const std::size_t before = Orvane::Bind::LiveCallbackRefs(L);
    Install("action");
    std::function<void()> moved = std::move(sink().action);
    // A moved-from std::function is left in an unspecified state, so the field is cleared
    // explicitly to leave one owner.
    sink().action = nullptr;
    // The lambda is mutable so that it can clear its own capture, which destroys the last copy on
    // the worker thread. join makes sure this has happened before the count is read.
    std::thread([f = std::move(moved)]() mutable { f = nullptr; }).join();
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before + 1);  // waits for the main thread
    EXPECT_FALSE(Collected());
    // Tick on the main thread carries out the waiting release, after which the function can be
    // collected.
    Orvane::Bind::Tick(L);
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before);
    EXPECT_TRUE(Collected());
}

TEST_F(BindRefTest, DroppedDuringItsOwnCallIsReleasedAtTick) {
    const std::size_t before = Orvane::Bind::LiveCallbackRefs(L);
    // The script clears its own field and then sets `got`, so 'ran' proves that the function went
    // on after losing that reference.
    Set("action", "function() Host.BindTest.Sink.Current.action = nil got = 'ran' end");
    // Calling through a separate copy keeps the std::function being executed alive while the
    // script clears the field.
    std::function<void()> running = sink().action;
    running();  // the field's copy dies inside the call
    EXPECT_EQ(Global("got"), "ran");
    // The last copy goes first and Tick follows, so the count is read with no release still
    // pending.
    running = nullptr;
    Orvane::Bind::Tick(L);
    EXPECT_EQ(Orvane::Bind::LiveCallbackRefs(L), before);
}

TEST_F(BindRefTest, CallbacksOutlivingTheStateAreHarmless) {
    Set("actionInt", "function(a) got = a end");
    std::function<void(int)> kept = sink().actionInt;
    // CloseHost comes before lua_close because it needs a state that is still open.
    Orvane::Bind::CloseHost(L);
    lua_close(L);
    L = luaL_newstate();
    // A new host is open when kept is called, yet the callback belongs to the closed state and
    // must throw instead of running.
    Orvane::Bind::OpenHost(L);
    EXPECT_THROW(kept(1), Engine::InvalidOperationError);
    kept = nullptr;  // releasing after the state is gone does nothing
}

}  // namespace
}  // namespace BindFixture
