// The LuaLS annotation stubs and the --api listing: declarations per type and member, what the
// binder adds, files Lua can load, and both held to the tables the binder builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/reflect/Registry.h"
#include "script/LuaEnv.h"
#include "script/ScriptTypes.h"
#include "script/bind/ApiText.h"
#include "script/bind/Binder.h"
#include "script/bind/LuaLsStubs.h"
#include "script/modules/luajson/LuaRapidJson.h"
#include "script/modules/pb/LuaPb.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Compares the two generated texts, the stubs and the API listing, with expected lines and with
// what the binder and the native modules really offer.
class BindStubsTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture object is built. The texts below are generated by member
    // initialisers, so types and listener descriptions have to be registered by then.
    static void SetUpTestSuite() {
        RegisterTypes();
        RegisterScriptTypes();
        // Supplies the parameter names that a function type does not carry. They show up in the
        // stubs as fun(code: integer, body: string).
        Orvane::Bind::DescribeListener("BindTest.Sink", "actionIntBytes", {"code", "body"});
        Orvane::Bind::DescribeListener("BindTest.Shape", "Visit", {}, "fn");
    }
    std::string stubs = Orvane::Bind::WriteLuaLsStubs(Engine::Registry::Instance());
    std::string api = Orvane::Bind::WriteScriptApi(Engine::Registry::Instance());
};

TEST_F(BindStubsTest, DeclaresTypesMembersAndOverloads) {
    const char* expected[] = {
        "---@class Host.Engine.Transform : Host.Engine.Component\n",
        "---@field localPosition Host.Engine.Vector3\n",
        "---@field childCount integer read-only\n",
        "---@param v integer\nfunction Host.ByteBuffer:WriteInt(v) end\n",
        "---@return string\nfunction Host.ByteBuffer:ReadBytes() end\n",
        "---@overload fun(self: Host.BindTest.Shape, s: string): string\n",
        "---@overload fun(name: string, sides: integer): Host.BindTest.Shape\n",
        "---@field funcIntBool fun(a1: integer): boolean\n",
        "---@enum Host.BindTest.Suit\nHost.BindTest.Suit = {\n    Hearts = 1,\n    Spades = 7,\n}\n",
        "function Host.BindTest.Shape.Twice(v) end\n",
        "Host.BindTest = Host.BindTest or {}\n",
        // enums as enums, statics on the type table, listeners with their parameter names
        "---@field suit Host.BindTest.Suit\n",
        "---@type integer\nHost.BindTest.Shape.counter = nil\n",
        "---@type integer read-only\nHost.BindTest.Shape.created = nil\n",
        "---@field actionIntBytes fun(code: integer, body: string)\n",
        "---@param fn fun()\n",
        "---@param handler fun(id: integer): boolean?\n---@return integer\nfunction Host.LuaTimer.Add(delay, cycle, handler) end\n",
        "---@field ReceivePkgHandle fun(code: integer, body: string)\n",
        // results that can be none are nullable; values never are
        "---@return Host.Engine.SceneObject?\nfunction Host.Engine.SceneObject.Find(name) end\n",
        "---@return Host.Engine.Vector3\nfunction Host.Engine.Transform:TransformPoint(",
        // what the binder adds
        "---@param path string\n---@return table?\nfunction Host.Orvane.LuaManager:DoFile(path) end\n",
        "---@return table?\nfunction Host.Orvane.LuaManager:Require(path) end\n",
        ("---@overload fun(self: Host.Orvane.LuaManager, tablePath: string, functionPath: string): function?\n"
         "function Host.Orvane.LuaManager:GetGlobalFunction(path) end\n"),
        "---@return LuaEnvHandle\nfunction Host.Orvane.LuaManager:GetLuaEnv() end\n",
        "---@param table table\nfunction Host.Orvane.LuaVessel:Inject(table) end\n",
        "function IsNull(obj) end\n",
        "---@return boolean\nfunction Host.Engine.Object:IsNull() end\n",
        "function Host.Engine.Behaviour:StartCoroutine(fn, ...) end\n",
        // the native modules and the contract the host calls
        "function rapidjson.decode(text) end\n",
        "function pb.decode(type, data, t) end\n",
        "---@param param string\nfunction GameMain.Start(param) end\n",
        "---@param focus boolean\nfunction GameMain.OnApplicationFocus(focus) end\n",
    };
    // Each entry is matched as exact text with its line breaks, so an annotation must stand
    // directly above the declaration it belongs to.
    for (const char* text : expected) EXPECT_NE(stubs.find(text), std::string::npos) << text;
    // Operators are metamethods; IsNull is declared once per class tree; statics are no fields.
    EXPECT_EQ(stubs.find("__add"), std::string::npos);
    // Transform inherits IsNull from Object, where the stubs declare it; a second declaration
    // would only repeat it.
    EXPECT_EQ(stubs.find("function Host.Engine.Transform:IsNull"), std::string::npos);
    EXPECT_EQ(stubs.find("function Host.Engine.Mathf:IsNull"), std::string::npos);
    EXPECT_EQ(stubs.find(" static\n"), std::string::npos);
}

TEST_F(BindStubsTest, ApiListsNativeAndBuiltInMembers) {
    const char* expected[] = {
        "  native method DoFile(path: string) -> table?\n",
        "  native method Require(path: string) -> table?\n",
        "  native method GetGlobalFunction(path: string) -> function?\n",
        "  native method GetGlobalFunction(tablePath: string, functionPath: string) -> function?\n",
        "  native method GetLuaEnv() -> LuaEnvHandle\n",
        "  native method Inject(table: table)\n",
        "  script method IsNull() -> boolean\n",
    };
    // The listing has one line per overload, so GetGlobalFunction appears twice, whereas the stubs
    // turn the extra form into an overload annotation.
    for (const char* text : expected) EXPECT_NE(api.find(text), std::string::npos) << text;
}

TEST_F(BindStubsTest, StubsAreLoadableLua) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk is run as well as compiled, since a function declared on a table that was not
    // created yet fails only when run. The || gives 0 or 1 rather than a Lua status: 0, equal to
    // LUA_OK, if both steps succeed, and the second is skipped if the first fails.
    const int rc = luaL_loadbuffer(L, stubs.data(), stubs.size(), "=stubs") || lua_pcall(L, 0, 0, 0);
    EXPECT_EQ(rc, LUA_OK) << lua_tostring(L, -1);
    // Closed after the check, because the error message belongs to the state.
    lua_close(L);
}

/// The --api lines of `type`'s own block.
std::string ListingOf(const std::string& api, const Engine::TypeInfo& type) {
    const std::string header = std::string(Engine::TypeKindName(type.kind())) + " " + type.DisplayName();
    std::istringstream in(api);
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // A line without indentation starts a new type and decides whether its members are
        // collected. The name must end the line or be followed by the base, so a type whose name
        // merely begins the same does not match.
        if (!line.empty() && line.front() != ' ') inside = line == header || line.starts_with(header + " : ");
        else if (inside) block += line + "\n";
    }
    return block;
}

/// The stubs of `type`: from its ---@class / ---@enum line to the next type's.
std::string StubsOf(const std::string& stubs, const Engine::TypeInfo& type) {
    const bool isEnum = type.kind() == Engine::TypeKind::Enum;
    const std::string header = (isEnum ? "---@enum " : "---@class ") + type.DisplayName();
    // Tried first without a base, then with one. Including the character after the name keeps
    // longer names with the same beginning out.
    std::size_t start = stubs.find(header + "\n");
    if (start == std::string::npos) start = stubs.find(header + " : ");
    if (start == std::string::npos) return {};
    // npos is the largest value of its type, so min picks whichever header was found, or the
    // nearer of the two. If neither follows, the block runs to the end of the text.
    const std::size_t end = std::min(stubs.find("\n---@class ", start + 1), stubs.find("\n---@enum ", start + 1));
    return stubs.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(BindStubsTest, ListingAndStubsShowEveryNameTheBinderReaches) {
    auto env = Orvane::LuaEnv::Create();
    ASSERT_TRUE(env);
    // A member counts when the type or one of its bases declares it (members are inherited).
    auto declared = [&](const Engine::TypeInfo& type, const std::string& member, bool instance) {
        // Goes up the base chain and stops at the first type without a script path.
        for (const Engine::TypeInfo* t = &type; t && !t->scriptPath().empty(); t = t->base()) {
            const std::string block = StubsOf(stubs, *t);
            const std::string name = t->DisplayName();
            // The four forms are a field, a function with a colon or dot, a static variable and an
            // enum value. Twice on Shape, for example, is found as function
            // Host.BindTest.Shape.Twice( in the second form. The character after the name prevents
            // a match on part of a longer one.
            if (block.find("---@field " + member + " ") != std::string::npos ||
                block.find("function " + name + (instance ? ":" : ".") + member + "(") != std::string::npos ||
                block.find("\n" + name + "." + member + " = nil\n") != std::string::npos ||
                block.find("\n    " + member + " = ") != std::string::npos)
                return true;
        }
        return false;
    };
    auto listed = [&](const Engine::TypeInfo& type, const std::string& member) {
        // Matches an indented line of lower-case words, then the name, as in native method
        // DoFile(. The name goes in unescaped, so it has to be a plain identifier.
        const std::regex line("(^|\n)  [a-z ]+ " + member + "[(: ]");
        for (const Engine::TypeInfo* t = &type; t; t = t->base())
            if (std::regex_search(ListingOf(api, *t), line)) return true;
        return false;
    };
    // Counts the names compared, so that the test can't pass with nothing checked.
    std::size_t checked = 0;
    for (const Engine::TypeInfo* type : Engine::Registry::Instance().All()) {
        if (type->scriptPath().empty()) continue;
        SCOPED_TRACE(type->DisplayName());
        ASSERT_FALSE(StubsOf(stubs, *type).empty());
        // Static types and enums have no instances, so just the names on their type tables are
        // checked.
        const bool hasValues = type->kind() != Engine::TypeKind::Static && type->kind() != Engine::TypeKind::Enum;
        for (const bool instance : {true, false}) {
            if (instance && !hasValues) continue;
            // The names come from the live binder and are looked up in the texts. A declaration
            // with nothing behind it in the binder is not noticed by this loop.
            for (const std::string& member : Orvane::Bind::ReachableNames(env->L(), *type, instance)) {
                if (member.starts_with("__")) continue;  // operators: metamethods
                SCOPED_TRACE(member);
                EXPECT_TRUE(declared(*type, member, instance)) << "not in the stubs";
                EXPECT_TRUE(listed(*type, member)) << "not in --api";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0u);
    // The members the binder adds natively, read back from its own tables.
    const Engine::TypeInfo* manager = Engine::Registry::Instance().FindByScriptPath("Host.Orvane.LuaManager");
    ASSERT_NE(manager, nullptr);
    // The search below is binary, so it relies on these names being sorted.
    const std::vector<std::string> reached = Orvane::Bind::ReachableNames(env->L(), *manager, true);
    for (const char* native : {"DoFile", "Require", "GetGlobalFunction", "GetLuaEnv", "IsNull", "StartCoroutine"})
        EXPECT_TRUE(std::binary_search(reached.begin(), reached.end(), std::string(native))) << native;
}

TEST_F(BindStubsTest, ModuleStubsNameEveryFunctionOfTheModules) {
    const std::pair<const char*, lua_CFunction> modules[] = {{"rapidjson", &luaopen_rapidjson}, {"pb", &luaopen_pb}};
    for (const auto& [module, open] : modules) {
        SCOPED_TRACE(module);
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        // Leaves the module's table on top of the stack; the 0 means that no global is set.
        luaL_requiref(L, module, open, 0);
        std::vector<std::string> functions;
        // A nil key starts the traversal. It also moves the table to index -2, where lua_next
        // expects it.
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // The key's type is checked first because lua_tostring would turn a number key into a
            // string in place and upset the traversal.
            if (lua_type(L, -1) == LUA_TFUNCTION && lua_type(L, -2) == LUA_TSTRING) functions.emplace_back(lua_tostring(L, -2));
            // Drops the value and keeps the key, which lua_next needs to find the following entry.
            lua_pop(L, 1);
        }
        lua_close(L);
        // Lua gives table entries in no fixed order, so they are sorted before the comparison.
        std::sort(functions.begin(), functions.end());
        // Full equality works both ways: a module function without a stub fails, and so does a
        // stub without a function.
        EXPECT_EQ(Orvane::Bind::StubbedModuleFunctions(module), functions);
    }
}

}  // namespace
}  // namespace BindFixture
