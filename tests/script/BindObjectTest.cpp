// Engine objects in scripts: identity, destroyed objects, IsNull, singletons' Instance,
// PushObject/ToObject.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "foundation/CoroutineUtil.h"
#include "script/bind/Binder.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

class BindObjectTest : public LuaTest {};

TEST_F(BindObjectTest, OneUserdataPerObjectUsableAsTableKey) {
    // Lua finds userdata keys by identity, so looking up keys[go.transform] after storing under t1
    // works only if each read of the property gives back the same userdata.
    Ok("go = Host.Engine.SceneObject('hero') t1 = go.transform t2 = go.transform"
       " keys = {} keys[t1] = 'found'");
    EXPECT_EQ(Eval("rawequal(t1, t2)"), "true");
    EXPECT_EQ(Eval("keys[go.transform]"), "found");
    EXPECT_EQ(Eval("go.name"), "hero");
    EXPECT_EQ(Eval("rawequal(t1.sceneObject, go)"), "true");
    // The same object pushed from the host is the same userdata.
    Engine::SceneObject* hero = Engine::SceneObject::Find("hero");
    ASSERT_NE(hero, nullptr);
    // PushObject leaves one value on the stack, and lua_setglobal pops it again, so the stack
    // stays balanced.
    Orvane::Bind::PushObject(L, hero);
    lua_setglobal(L, "pushed");
    EXPECT_EQ(Eval("rawequal(pushed, go)"), "true");
    // t1 stays on top of the stack for both conversions and is popped once after them. A type
    // mismatch yields nullptr rather than raising an error.
    lua_getglobal(L, "t1");
    EXPECT_EQ(Orvane::Bind::ToObject<Engine::Transform>(L, -1), hero->transform());
    EXPECT_EQ(Orvane::Bind::ToObject<Engine::SceneObject>(L, -1), nullptr);  // a Transform is no SceneObject
    lua_pop(L, 1);
}

TEST_F(BindObjectTest, InheritedMembersThroughTheEngineChain) {
    Ok("go = Host.Engine.SceneObject('root') child = Host.Engine.SceneObject('child')"
       " child.transform:SetParent(go.transform)"
       " child.transform.localPosition = Host.Engine.Vector3(1, 2, 3)");
    EXPECT_EQ(Eval("go.transform.childCount"), "1");
    EXPECT_EQ(Eval("go.transform:GetChild(0).sceneObject.name"), "child");  // Component -> Object
    // The component arrives as a Lua float, so tostring prints "2.0" and not "2".
    EXPECT_EQ(Eval("child.transform.localPosition.y"), "2.0");
    EXPECT_EQ(Eval("child.transform:GetInstanceID() == child.transform:GetInstanceID()"), "true");
    const std::string error = Run("go.transform.childCount = 3");
    EXPECT_NE(error.find("Host.Engine.Transform.childCount is read-only"), std::string::npos) << error;
}

TEST_F(BindObjectTest, DestroyedObjectsReadAsNullAndRaiseNamingTheMember) {
    // t is taken while go is alive, so the test can check that destroying the scene object also
    // makes its transform null for scripts that still hold it.
    Ok("go = Host.Engine.SceneObject('doomed') t = go.transform missing = nil");
    EXPECT_EQ(Eval("IsNull(go)"), "false");
    EXPECT_EQ(Eval("go:IsNull()"), "false");
    EXPECT_EQ(Eval("IsNull(missing)"), "true");
    Ok("Host.Engine.Object.Destroy(go)");
    runtime.Step(0.02f);  // freed at the end of the frame
    EXPECT_EQ(Eval("IsNull(go)"), "true");
    EXPECT_EQ(Eval("go:IsNull()"), "true");
    EXPECT_EQ(Eval("IsNull(t)"), "true");
    // IsNull may be asked of a destroyed object, but reading a field or calling a method raises.
    // The message starts with the full member path, so a script author can tell which access
    // failed.
    const std::string read = Run("local n = go.name");
    EXPECT_NE(read.find("Host.Engine.SceneObject.name: object has been destroyed"), std::string::npos) << read;
    const std::string call = Run("t:SetAsFirstSibling()");
    EXPECT_NE(call.find("Host.Engine.Transform.SetAsFirstSibling: object has been destroyed"), std::string::npos)
        << call;
    // The global still holds the old userdata, yet the conversion gives nullptr, so host code gets
    // no pointer to a freed object.
    lua_getglobal(L, "go");
    EXPECT_EQ(Orvane::Bind::ToObject<Engine::SceneObject>(L, -1), nullptr);
    lua_pop(L, 1);
}

TEST_F(BindObjectTest, SingletonInstanceIsReachableAndStable) {
    // The script reads Instance first and C++ asks for it only afterwards; both must arrive at the
    // same object.
    Ok("u = Host.CoroutineUtil.Instance");
    EXPECT_EQ(Eval("rawequal(u, Host.CoroutineUtil.Instance)"), "true");
    EXPECT_EQ(Eval("u.sceneObject.name"), "CoroutineUtil");
    EXPECT_EQ(Eval("u.enabled"), "true");
    lua_getglobal(L, "u");
    EXPECT_EQ(Orvane::Bind::ToObject<CoroutineUtil>(L, -1), CoroutineUtil::Instance());
    lua_pop(L, 1);
}

TEST_F(BindObjectTest, NullObjectsPushAsNil) {
    // A null pointer still pushes one value, nil, so the caller has to pop it as it would an
    // object.
    Orvane::Bind::PushObject(L, nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(Eval("Host.Engine.SceneObject.Find('nobody')"), "nil");
}

}  // namespace
}  // namespace BindFixture
