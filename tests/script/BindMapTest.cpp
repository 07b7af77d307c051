// String-keyed maps in scripts: map fields read as tables with string keys, tables with string
// keys write them, other tables are refused naming the key, and the listings name the type.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "script/bind/LuaLsStubs.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

using Clips = std::map<std::string, std::map<std::string, Engine::Ref<Engine::SceneObject>>>;

/// A host object with map fields, reachable from C++ through Current.
struct Player {
    // Two map levels, with Ref as the inner value, so an entry whose object has been destroyed
    // reads as nil in the script's table while the entries beside it stay.
    Clips dict;
    std::unordered_map<std::string, int> counts;
    std::map<std::string, std::vector<std::string>> tags;
    std::vector<std::string> order;

    // Returns the static pointer by reference: SetUp assigns a new Player through it and TearDown
    // resets it, and the script property Player.Current reads the same pointer.
    static std::shared_ptr<Player>& Current() {
        static std::shared_ptr<Player> player;
        return player;
    }
};

// Adds the shared fixture types first, then its own module. When BeginModule returns false the
// function ends before any Add, so a type is not added to the registry a second time.
void RegisterMapTypes() {
    RegisterTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("bindmaptest")) return;
    r.Add<Player>("BindMapTest::Player", Engine::TypeKind::HostClass)
        .ScriptPath("Host.BindMapTest.Player")
        .StaticProperty("Current", [] { return Player::Current(); })
        .Field("dict", &Player::dict)
        .Field("counts", &Player::counts)
        .Field("tags", &Player::tags)
        .Field("order", &Player::order)
        .StaticMethod("Echo", [](const Engine::Value& v) { return v; }, {"value"})
        .StaticMethod("Keys", [](const Engine::Value& v) {
            // Joins the keys in the order AsMap yields them. The separator is empty while the
            // result is still empty, so alpha and bravo give "alpha,bravo" with no leading comma.
            std::string keys;
            for (const auto& entry : v.AsMap()) keys += (keys.empty() ? "" : ",") + entry.first;
            return keys;
        }, {"map"});
}

class BindMapTest : public LuaTest {
protected:
    // Runs once, ahead of the first SetUp, so the map types are in the registry before OpenHost
    // runs on any state of this suite.
    static void SetUpTestSuite() { RegisterMapTypes(); }
    void SetUp() override {
        LuaTest::SetUp();
        // The base SetUp has to come first because Ok needs the open state, and the Player has to
        // exist before Ok because the script reads Current and keeps it as the global p. A new
        // Player per test means its maps start empty.
        Player::Current() = std::make_shared<Player>();
        Ok("p = Host.BindMapTest.Player.Current Echo = Host.BindMapTest.Player.Echo");
    }
    void TearDown() override {
        Player::Current().reset();
        LuaTest::TearDown();
    }
    Player& player() { return *Player::Current(); }
};

TEST_F(BindMapTest, MapFieldsReadAsTablesWithStringKeys) {
    Engine::SceneObject* win = Engine::SceneObject::Create("win");
    Engine::SceneObject* lose = Engine::SceneObject::Create("lose");
    // "ab2" has an empty inner map on purpose: the key must still show up in the script's table,
    // with an empty table as its value.
    player().dict = {{"ab1", {{"win", Engine::Ref<Engine::SceneObject>(win)}, {"lose", Engine::Ref<Engine::SceneObject>(lose)}}},
                     {"ab2", {}}};
    player().counts = {{"spins", 3}, {"bets", 4}};
    player().tags = {{"red", {"a", "b"}}};

    // pairs gives no fixed order, so the script sorts both the inner names and the outer lines
    // before joining them. "ab2" has no clips, so its line ends right after the colon.
    Ok("seen = {} for ab, clips in pairs(p.dict) do"
       "  local names = {} for key, clip in pairs(clips) do names[#names + 1] = key .. '=' .. clip.name end"
       "  table.sort(names) seen[#seen + 1] = ab .. ':' .. table.concat(names, ',') end"
       " table.sort(seen) seen = table.concat(seen, ' ')");
    EXPECT_EQ(Global("seen"), "ab1:lose=lose,win=win ab2:");
    EXPECT_EQ(Eval("p.dict['ab1']['win'].name"), "win");
    // An object reached through a map is the very userdata that Find returns, not a second wrapper
    // around the same object.
    EXPECT_EQ(Eval("rawequal(p.dict.ab1.win, Host.Engine.SceneObject.Find('win'))"), "true");
    EXPECT_EQ(Eval("p.dict.nothing"), "nil");
    EXPECT_EQ(Eval("(function() local n = 0 for _, v in pairs(p.counts) do n = n + v end return n end)()"), "7");
    EXPECT_EQ(Eval("math.type(p.counts.spins)"), "integer");
    // The length operator binds tighter than concatenation, so this is the length 2 followed by
    // the second item "b".
    EXPECT_EQ(Eval("#p.tags.red .. p.tags.red[2]"), "2b");

    // A freed object is nil in the table; its neighbours stay.
    Engine::Destroy(lose);
    // Destroy does not free the object at once. The step ends the frame, after which the Ref in
    // the map no longer yields an object.
    runtime.Step(0.02f);
    EXPECT_EQ(Eval("p.dict.ab1.lose"), "nil");
    EXPECT_EQ(Eval("p.dict.ab1.win.name"), "win");
}

TEST_F(BindMapTest, TablesWithStringKeysWriteMapFields) {
    // Each assignment replaces a whole field. The value 2.0 is a Lua float with an integral value,
    // which the int map accepts as 2.
    Ok("go = Host.Engine.SceneObject('hero')"
       " p.dict = {ab = {spin = go}, empty = {}}"
       " p.counts = {a = 1, b = 2.0}"
       " p.tags = {red = {'x', 'y'}, none = {}}");
    // ASSERT ends the test on a wrong size, before at() below could throw on a missing key.
    ASSERT_EQ(player().dict.size(), 2u);
    EXPECT_EQ(player().dict.at("ab").at("spin").Get(), Engine::SceneObject::Find("hero"));
    EXPECT_TRUE(player().dict.at("empty").empty());
    EXPECT_EQ(player().counts, (std::unordered_map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(player().tags, (std::map<std::string, std::vector<std::string>>{{"red", {"x", "y"}}, {"none", {}}}));
    // An empty table empties the map; the field reads back what was written.
    Ok("p.counts = {}");
    EXPECT_TRUE(player().counts.empty());
    EXPECT_EQ(Eval("p.dict.ab.spin == go and next(p.dict.empty) == nil"), "true");
}

TEST_F(BindMapTest, TablesThatAreNeitherListsNorMapsAreRefusedNamingTheKey) {
    struct Case {
        const char* code;
        const char* error;
    };
    // Each row pairs a script with a part of the error it must raise. In {[0] = 1, 2} the single
    // list item makes the valid range 1..1, so key 0 falls outside it; in {'a', [5] = 'e'} key 5
    // leaves a gap after index 1.
    const Case cases[] = {
        {"p.counts = {1, 2}", "expected map<string, int>, got list"},
        {"p.counts = {a = 'x'}", "entry 'a': expected int, got string"},
        {"p.counts = 5", "expected map<string, int>, got int"},
        {"p.order = {a = 'x'}", "expected list<string>, got map"},
        {"p.counts = {1, a = 2}", "table mixes list items with key 'a'"},
        {"p.counts = {[true] = 1}", "table key a boolean is neither a list index nor a string"},
        {"p.counts = {[1.5] = 1}", "table key 1.5 is neither"},
        {"p.counts = {[0] = 1, 2}", "table key 0 is neither a list index (1..1) nor a string"},
        {"p.order = {'a', [5] = 'e'}", "table key 5 is neither"},
        {"p.dict = {ab = {[{}] = 1}}", "table key a table"},
        {"local t = {} t.self = t p.dict = t", "a table that contains itself"},
        {"local t = {} t[1] = {t} Echo(t)", "a table that contains itself"},
    };
    // Run returns an empty string when the script succeeds, so a table that is wrongly accepted
    // fails here too. Only a part is compared because the full text also carries a traceback.
    for (const Case& c : cases) {
        const std::string error = Run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // A refused table must leave the field as it was, and both fields started empty in this test's
    // new Player.
    EXPECT_TRUE(player().counts.empty());
    EXPECT_TRUE(player().order.empty());
}

TEST_F(BindMapTest, ValuesPassedThroughKeepListsAndMapsNested) {
    // Echo takes and returns an Engine::Value, so the table is converted to a host value and back,
    // and r is built from that value.
    Ok("r = Echo({a = {1, 2, {z = true}}, b = {c = 'x'}, e = {}})");
    const std::pair<const char*, const char*> cases[] = {
        {"r.a[2]", "2"},       {"r.a[3].z", "true"}, {"r.b.c", "x"},    {"#r.a", "3"},
        {"next(r.e)", "nil"},  {"#Echo({4, 5, 6})", "3"},               {"Echo({}) ~= nil", "true"},
        // The host sees a table's keys sorted, whatever order Lua keeps them in.
        {"Host.BindMapTest.Player.Keys({delta = 1, alpha = 2, charlie = 3, bravo = 4})", "alpha,bravo,charlie,delta"},
        // A table met twice without a cycle is fine.
        {"(function() local s = {k = 1} local t = Echo({x = s, y = s}) return t.x.k + t.y.k end)()", "2"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;

    // Within the depth limit tables cross both ways; beyond it the host refuses them.
    Ok("function Deep(n) local t = {leaf = 1} for i = 1, n do t = {t} end return t end");
    // Deep(n) wraps the leaf table n times, giving n + 1 nested tables. Going down 30 times
    // therefore reaches the leaf of Deep(30), while Deep(40) must be refused: the limit lies
    // between the two.
    EXPECT_EQ(Eval("(function() local t = Echo(Deep(30)) for i = 1, 30 do t = t[1] end return t.leaf end)()"), "1");
    EXPECT_NE(Run("Echo(Deep(40))").find("table nested too deeply"), std::string::npos);
}

TEST_F(BindMapTest, ListingsNameMapTypes) {
    // Both listings are made from the same registry, and each row points at the one it searches.
    // The newline at the end of an expected line makes sure nothing follows the type.
    const std::string stubs = Orvane::Bind::WriteLuaLsStubs(Engine::Registry::Instance());
    const std::string api = Engine::DumpApi(Engine::Registry::Instance());
    const std::pair<const std::string*, const char*> cases[] = {
        {&stubs, "---@field dict table<string, table<string, Host.Engine.SceneObject>>\n"},
        {&stubs, "---@field counts table<string, integer>\n"},
        {&stubs, "---@field tags table<string, string[]>\n"},
        {&api, "  field dict: map<string, map<string, Host.Engine.SceneObject>>\n"},
        {&api, "  field counts: map<string, int>\n"},
        {&api, "  field tags: map<string, list<string>>\n"},
    };
    for (const auto& [text, line] : cases) EXPECT_NE(text->find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace BindFixture
