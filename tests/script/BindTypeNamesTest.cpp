// One naming scheme for types as scripts meet them: the template's short name works where
// a type name is taken, an unknown one gets the full name as a hint, tostring shows script
// names, and a script-made object can become UI.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "tests/script/BindTestSupport.h"

namespace BindFixture {
namespace {

// Checks type names from both sides: the names scripts pass in and the names they get back in
// errors and tostring. Each test builds scene objects in Lua through Ok and reads the result back
// as text through Eval, or through Run when the call is meant to fail. Globals set by one Ok call
// stay for the later ones, since a test keeps one Lua state throughout. The last test also looks
// at the same object from C++.
class BindTypeNamesTest : public LuaTest {};

TEST_F(BindTypeNamesTest, EveryNameOfATypeFindsIt) {
    Ok("go = Host.Engine.SceneObject('panel') go:AddComponent('RectTransform') go:AddComponent('Image')");
    // The short name, the namespaced name, the full script name and the C++ spelling must all lead
    // to the one Image component.
    for (const char* name : {"Image", "UI.Image", "Host.Engine.UI.Image", "Engine::Image"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Eval(std::string("go:GetComponent('") + name + "') ~= nil"), "true");
    }
    Ok("button = go:AddComponent('Button')");
    // A lookup by base type finds the derived component: nothing was added as a Selectable, yet
    // the query answers with the Button itself.
    EXPECT_EQ(Eval("go:GetComponent('Host.Engine.UI.Selectable') == button"), "true");
}

TEST_F(BindTypeNamesTest, UnknownNamesSuggestTheFullName) {
    Ok("go = Host.Engine.SceneObject('panel')");
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"go:GetComponent('Buton')", "GetComponent: unknown type 'Buton' (did you mean Host.Engine.UI.Button?)"},
        {"go:AddComponent('button')", "AddComponent: unknown component type 'button' (did you mean Host.Engine.UI.Button?)"},
        {"go:GetComponent('Host.Engine.Image')", "(did you mean Host.Engine.UI.Image"},
        {"go:AddComponent('Vector2')", "AddComponent: type 'Vector2' is not a component type"},
    };
    // Run appends a traceback to the message, so the expected text is searched for and not
    // compared whole.
    for (const auto& c : cases) {
        const std::string error = Run(c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << " -> " << error;
    }
}

TEST_F(BindTypeNamesTest, TostringShowsScriptNames) {
    Ok("go = Host.Engine.SceneObject('hero') button = go:AddComponent('Button')");
    EXPECT_EQ(Eval("button"), "hero (Host.Engine.UI.Button)");
    EXPECT_EQ(Eval("go"), "hero (Host.Engine.SceneObject)");
}

TEST_F(BindTypeNamesTest, AScriptMadeObjectBecomesUi) {
    // The object gets a parent, a child and a scale before the RectTransform is added, so that the
    // checks can show all three carry over to the new transform. `old` keeps the replaced one,
    // which must then read as null.
    Ok("parent = Host.Engine.SceneObject('parent') go = Host.Engine.SceneObject('panel')"
       " child = Host.Engine.SceneObject('child') child.transform:SetParent(go.transform)"
       " go.transform:SetParent(parent.transform) go.transform.localScale = Host.Engine.Vector3(2, 2, 2)"
       " old = go.transform rect = go:AddComponent('RectTransform')");
    EXPECT_EQ(Eval("rect == go.transform"), "true");
    EXPECT_EQ(Eval("old:IsNull()"), "true");
    EXPECT_EQ(Eval("go.transform.parent == parent.transform"), "true");
    EXPECT_EQ(Eval("child.transform.parent == go.transform"), "true");
    EXPECT_EQ(Eval("go.transform.localScale.x"), "2.0");
    Ok("go.transform.sizeDelta = Host.Engine.Vector2(300, 100)");
    EXPECT_EQ(Eval("go:AddComponent('RectTransform') == rect"), "true");  // once is enough
    Engine::SceneObject* panel = Engine::SceneObject::Find("parent/panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->rectTransform(), nullptr);
    EXPECT_EQ(panel->rectTransform()->sizeDelta(), Engine::Vector2(300, 100));
}

}  // namespace
}  // namespace BindFixture
