// The custom data structures as scripts use them: overloads picked by the script value's type,
// chained builder calls, script callbacks in pooled actions, value holders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/HostTypes.h"
#include "engine/core/Runtime.h"
#include "foundation/Helper.h"
#include "script/LuaEnv.h"

namespace {

// Each test gets its own fixture, so scripts start with a new environment and leave no globals to
// the next test.
class CustomDataStructScriptTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the runtime and environment already exist
    // when the host types are registered.
    CustomDataStructScriptTest() { Orvane::App::RegisterHostTypes(); }
    // Cleanup runs while env and runtime are still alive, since members are destroyed only after
    // this body.
    ~CustomDataStructScriptTest() override { CustomDataStruct::Helper::Cleanup(); }

    // Puts the alias C in front of the chunk and turns a script error, including a failed Lua
    // assert, into a test failure with its message. It dereferences env, so each test first
    // asserts that env is not null.
    void Run(const std::string& chunk) {
        try {
            env->DoString("local C = Host.CustomDataStruct\n" + chunk, "custom");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // Declared before env, so it is built first and destroyed last.
    Engine::Runtime runtime;
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

TEST_F(CustomDataStructScriptTest, BuilderCallsChainAndPickTheOverloadByValueType) {
    ASSERT_NE(env, nullptr);
    // With one argument, {3} has no match and stays as text. LoopShift(0, 4, -1) includes both
    // ends and rotates left by one, turning abcde into bcdea. Four different texts have been built
    // by the BufferSize check, and "bc" was not among them, so its lookup gives nil.
    Run(R"lua(
        local T = C.BetterStringBuilderBufferType
        assert(T.GlobalOnly == 0 and T.None == 0 and T.LocalOnly == 1 and T.Both == 2)
        local sb = C.BetterStringBuilder(16, 8, T.LocalOnly)
        sb:Append("n="):Append(3):Append(" f="):Append(2.5):Append(" b="):Append(true):Append("-", 3)
        assert(sb:ToString() == "n=3 f=2.5 b=True---", sb:ToString())
        sb:Clear():AppendFormat("a{0}b{3}", "x")
        assert(sb:ToString() == "axb{3}", sb:ToString())
        sb:Clear():AppendFormat("{0}+{1}={2}", 1, 2, 3)
        assert(sb:ToString() == "1+2=3")
        sb:Clear():Append("abcde"):LoopShift(0, 4, -1)
        assert(sb:ToString() == "bcdea")
        assert(sb:get_Item(0) == "b" and sb.Length == 5)
        assert(sb.BufferSize == 4, sb.BufferSize)
        assert(sb:TryGetFromBuffer(0, 5) == "bcdea" and sb:TryGetFromBuffer(0, 2) == nil)
        local ok, err = pcall(function() sb:ToString(3, 9) end)
        assert(not ok and tostring(err):find("outside the text", 1, true), tostring(err))
    )lua");
}

TEST_F(CustomDataStructScriptTest, ActionsCallScriptFunctionsWithBoundArgumentsFirst) {
    ASSERT_NE(env, nullptr);
    // The bound "x" always arrives as a, so Invoke("y") records "xy" and Invoke() records "xnil".
    // Invoking after Release must neither raise an error nor call the function, which keeps the
    // count at 2.
    Run(R"lua(
        local got = {}
        local action = C.BetterDelegate.GetAction(function(a, b) got[#got + 1] = tostring(a) .. tostring(b) end, "x")
        action:Invoke("y")
        action:Invoke()
        action:Release()
        action:Invoke("z")
        assert(#got == 2 and got[1] == "xy" and got[2] == "xnil", table.concat(got, ","))
    )lua");
}

TEST_F(CustomDataStructScriptTest, ValueHoldersCarryNumbersAndRefuseStrings) {
    ASSERT_NE(env, nullptr);
    // TryGet unwraps a holder but passes a plain value through. The pool does not empty a released
    // builder, so "mark" survives the round trip; code taking one from the pool has to call Clear
    // before appending, as done here.
    Run(R"lua(
        local v = C.ValueObject.Get(7)
        assert(v:Value() == 7 and v.ValueType == "long" and C.ValueObject.TryGet(v) == 7)
        assert(C.ValueObject.TryGet("plain") == "plain")
        assert(C.ValueObject.Get(0.5).ValueType == "double")
        local ok, err = pcall(function() C.ValueObject.Get("text") end)
        assert(not ok and tostring(err):find("Unknow type <string>", 1, true), tostring(err))
        v:Release()
        assert(v:Value() == nil)
        local pool = C.ObjPool.instance
        local sb = pool:Get()
        sb:Clear():Append("mark")
        pool:Release(sb)
        assert(pool:Get():ToString() == "mark", "the pool hands the released builder back")
    )lua");
}

}  // namespace
