// Types and members that join the registry after a state was opened: new types and
// namespaces, members added to a type with Registry::Extend (also after the type's metatable
// was built), native members added later, nested types, and names that stay unknown.
#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "script/bind/Binder.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

struct Gadget {
    int level = 3;
    int Boost(int by) { return level += by; }
};
enum class Mood { Calm = 1, Loud = 2 };

int NativeLate(lua_State* L) {
    lua_pushliteral(L, "late native");
    return 1;
}
int NativeLateStatic(lua_State* L) {
    lua_pushinteger(L, 77);
    return 1;
}

void RegisterLateTypes() {
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("bindtest.late")) return;
    r.Add<Gadget>("BindLate::Gadget", Engine::TypeKind::HostClass)
        .ScriptPath("Host.BindLate.Deep.Gadget")
        .Constructor<>()
        .Field("level", &Gadget::level)
        .Method("Boost", &Gadget::Boost, {"by"});
    r.Add<Mood>("BindTest::Shape::Mood", Engine::TypeKind::Enum)
        .ScriptPath("Host.BindTest.Shape.Mood")
        .EnumValue("Calm", Mood::Calm)
        .EnumValue("Loud", Mood::Loud);
    r.Extend<Shape>()
        .Method("Shout", [](const Shape& s) { return s.name + "!"; })
        .Property("perimeter", [](const Shape& s) { return s.sides * 2; })
        .StaticMethod("Thrice", [](int v) { return 3 * v; }, {"v"});
    r.Extend<Square>().Method("Corners", [](const Square&) { return 4; });
    Orvane::Bind::AddNativeMethod("BindTest.Shape", "LateNative", NativeLate, false);
    Orvane::Bind::AddNativeMethod("BindTest.Shape", "LateStatic", NativeLateStatic, true);
}

class BindLateTest : public LuaTest {};

TEST_F(BindLateTest, RegistrationsAfterOpenHostAreFoundOnFirstUse) {
    // Build Shape's and Square's tables and metatables before the late registration.
    Ok("s = Host.BindTest.Shape('tri', 3) q = Host.BindTest.Square() assert(s:Kind() == 'shape')"
       " assert(q:Kind() == 'square') assert(Host.BindTest.Shape.Twice(1) == 2)");
    RegisterLateTypes();

    const std::pair<const char*, const char*> cases[] = {
        {"Host.BindLate.Deep.Gadget():Boost(4)", "7"},             // new namespace chain and type
        {"Host.BindLate.Deep.Gadget().level", "3"},
        {"Host.BindTest.Shape.Mood.Loud", "2"},                    // nested in an existing type table
        {"s:Shout()", "tri!"},                                     // method on a built metatable
        {"s.perimeter", "6"},                                      // property on a built metatable
        {"q:Shout()", "square!"},                                  // through the base
        {"q:Corners()", "4"},                                      // a type without the member before
        {"s:LateNative()", "late native"},                         // native member added later
        {"Host.BindTest.Shape.Thrice(5)", "15"},                   // static added later
        {"Host.BindTest.Shape.LateStatic()", "77"},
        {"Host.BindLate.Nothing", "nil"},                          // unknown names stay nil
        {"Host.BindTest.Shape.Nothing", "nil"},
        {"s.nothing", "nil"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;

    // Found entries are stored: the same tables come back.
    EXPECT_EQ(Eval("Host.BindLate.Deep == Host.BindLate.Deep and Host.BindTest.Shape.Mood == Host.BindTest.Shape.Mood"),
              "true");
    EXPECT_NE(Run("s.perimeter = 1").find("Host.BindTest.Shape.perimeter is read-only"), std::string::npos);
    EXPECT_NE(Run("s.Shout = 1").find("is a method and cannot be assigned"), std::string::npos);
}

TEST_F(BindLateTest, ExtendRejectsUnregisteredTypesAndTakenNames) {
    struct Unregistered {};
    EXPECT_THROW(Engine::Registry::Instance().Extend<Unregistered>(), Engine::NotFoundError);
    RegisterLateTypes();
    EXPECT_THROW(Engine::Registry::Instance().Extend<Shape>().Property("name", [](const Shape&) { return 1; }),
                 Engine::ReflectionError);
}

}  // namespace
}  // namespace BindFixture
