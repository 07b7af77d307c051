// The LuaLS annotation stubs: declarations per type and member, and a file Lua can load.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "engine/reflect/Registry.h"
#include "script/bind/LuaLsStubs.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Writing the stubs needs no Lua state, so this derives from the plain test class and not from
// LuaTest. The text is a member initializer and thus made anew for each test, after SetUpTestSuite
// has registered the types.
class BindStubsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterTypes(); }
    std::string stubs = Orvane::Bind::WriteLuaLsStubs(Engine::Registry::Instance());
};

TEST_F(BindStubsTest, DeclaresTypesMembersAndOverloads) {
    // Rows that span several lines also check adjacency: the annotation must stand directly above
    // the function it describes, and the enum values must keep their order.
    const char* expected[] = {
        "---@class Host.Engine.Transform : Host.Engine.Component\n",
        "---@field localPosition Host.Engine.Vector3\n",
        "---@field childCount integer read-only\n",
        "---@param v integer\nfunction Host.ByteBuffer:WriteInt(v) end\n",
        "---@return string\nfunction Host.ByteBuffer:ReadBytes() end\n",
        "---@overload fun(self: Host.BindTest.Shape, s: string): string\n",
        "---@overload fun(name: string, sides: integer): Host.BindTest.Shape\n",
        "---@field actionIntBytes fun(a1: integer, a2: string)\n",
        "---@field funcIntBool fun(a1: integer): boolean\n",
        "---@field counter integer static\n",
        "---@enum Host.BindTest.Suit\nHost.BindTest.Suit = {\n    Hearts = 1,\n    Spades = 7,\n}\n",
        "function Host.BindTest.Shape.Twice(v) end\n",
        "Host.BindTest = Host.BindTest or {}\n",
    };
    for (const char* text : expected) EXPECT_NE(stubs.find(text), std::string::npos) << text;
    // Operators are metamethods, not functions scripts call by name.
    EXPECT_EQ(stubs.find("__add"), std::string::npos);
}

TEST_F(BindStubsTest, IsLoadableLua) {
    // A bare state without OpenHost: the stubs must create the Host tables they assign into by
    // themselves, or running them would index nil.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk is run as well as compiled. On failure the message is on top of the stack, where
    // the next line reads it.
    const int rc = luaL_dostring(L, stubs.c_str());
    EXPECT_EQ(rc, LUA_OK) << lua_tostring(L, -1);
    lua_close(L);
}

}  // namespace
}  // namespace BindFixture
