// Object templates and scenes from JSON, validation, cloning of live objects, and
// keyframe curves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/templates/TemplateTypes.h"

namespace EngineTest {
namespace {

using Engine::AnimationCurve;
using Engine::Color;
using Engine::Keyframe;
using Engine::Ref;
using Engine::SceneObject;
using Engine::TemplateDocument;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using ::testing::HasSubstr;

// Auto is 5 rather than 2, so a number in JSON can be told apart from a position in the list. The
// lobby template sets it by that number.
enum class Orientation { Portrait = 0, Landscape = 1, Auto = 5 };

// A record held by value inside Widget. Its owner field shows that references are also resolved,
// and remapped on cloning, one level down in a nested struct.
struct Style {
    int size = 0;
    std::string font;
    Vector2 offset;
    Ref<SceneObject> owner;
};

// Stands for an asset: an Object that is not a Component, so it is handed out by the fixture's
// resolver instead of being built from a component entry.
class FakeSprite : public Engine::Object {
public:
    using Object::Object;
};

// A second component type for references that name a component. Its id shows that the right
// instance was found or copied.
class Marker : public Engine::Behaviour {
public:
    int id = 0;
};

/// Registered without a factory: the cloner skips it.
class Plain : public Engine::Component {};

// Carries a field for each kind of value the loader and the cloner must handle, from plain numbers
// to lists of references. It also counts its live instances and keeps a snapshot taken in Awake,
// so tests can check cleanup and the order of initialization.
class Widget : public Engine::Behaviour {
public:
    Widget() { ++live; }
    ~Widget() override { --live; }
    // Shared by all tests in the process, so compare it with a value read beforehand rather than
    // with zero.
    static inline int live = 0;

    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vector3 offset;
    Color tint;
    Orientation orientation = Orientation::Portrait;
    Ref<SceneObject> target;
    // A reference to this field has to name a component. With only a path it yields the
    // SceneObject, which is the wrong type and an error.
    Engine::Component* buddy = nullptr;
    // Unlike buddy, this takes a bare path: the loader supplies the Transform of the object it
    // finds.
    Transform* anchor = nullptr;
    std::vector<int> numbers;
    Style style;
    AnimationCurve curve;
    FakeSprite* icon = nullptr;
    std::vector<Ref<SceneObject>> targets;
    std::vector<FakeSprite*> frames;

    int level() const { return level_; }
    // Throws before it stores anything, so a rejected value leaves the level as it was. The error
    // test uses this to make a failure happen while objects are being built.
    void SetLevel(int v) {
        if (v < 0) throw Engine::ArgumentError("level must not be negative");
        level_ = v;
    }

    // What Awake saw.
    bool awoke = false;
    // Starts at -1 so that an Awake that saw a count of 0 differs from one that never ran.
    int countAtAwake = -1;
    SceneObject* targetAtAwake = nullptr;
    Transform* parentAtAwake = nullptr;

protected:
    // Copies the fields as they are at this moment. Looking at the fields after loading could not
    // show whether they were set before or after Awake.
    void Awake() override {
        awoke = true;
        countAtAwake = count;
        targetAtAwake = target.Get();
        parentAtAwake = transform()->parent();
    }

private:
    int level_ = 0;
};

// Called from SetUp for each test, while the registry is a single shared instance. When
// BeginModule returns false the function leaves early, so the test types are not added a second
// time.
void RegisterTestTypes() {
    auto& r = Engine::Registry::Instance();
    Engine::RegisterTemplateTypes(r);
    if (!r.BeginModule("tests.templates")) return;
    using Engine::TypeKind;
    // The error for an unknown enum name lists these names in this order, and a test compares that
    // text.
    r.Add<Orientation>("TemplateTest::Orientation", TypeKind::Enum)
        .EnumValue("Portrait", Orientation::Portrait)
        .EnumValue("Landscape", Orientation::Landscape)
        .EnumValue("Auto", Orientation::Auto);
    r.Add<Style>("TemplateTest::Style", TypeKind::Struct)
        .Constructor<>()
        .Field("size", &Style::size)
        .Field("font", &Style::font)
        .Field("offset", &Style::offset)
        .Field("owner", &Style::owner);
    r.Add<FakeSprite>("TemplateTest::FakeSprite", TypeKind::Class).Base<Engine::Object>();
    r.Add<Marker>("TemplateTest::Marker", TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Marker>())
        .Field("id", &Marker::id);
    r.Add<Plain>("TemplateTest::Plain", TypeKind::Class).Base<Engine::Component>();
    // These names are the keys that the JSON uses. A new Widget field has to be added here before
    // a template can set it. awoke is read-only to provoke that error, and level goes through its
    // setter so that loading runs the range check.
    r.Add<Widget>("TemplateTest::Widget", TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Widget>())
        .Field("count", &Widget::count)
        .Field("speed", &Widget::speed)
        .Field("label", &Widget::label)
        .Field("flag", &Widget::flag)
        .Field("offset", &Widget::offset)
        .Field("tint", &Widget::tint)
        .Field("orientation", &Widget::orientation)
        .Field("target", &Widget::target)
        .Field("buddy", &Widget::buddy)
        .Field("anchor", &Widget::anchor)
        .Field("numbers", &Widget::numbers)
        .Field("style", &Widget::style)
        .Field("curve", &Widget::curve)
        .Field("icon", &Widget::icon)
        .Field("targets", &Widget::targets)
        .Field("frames", &Widget::frames)
        .Field("awoke", &Widget::awoke, Engine::ReadOnly)
        .Property("level", &Widget::level, &Widget::SetLevel);
}

// Allows a small difference, since world and local positions pass through float arithmetic on
// parent transforms.
void ExpectVec(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// One template that uses each value kind. Reference paths start below the root, and an empty path
// means the root itself. Type names appear both with and without their namespace, and Button sets
// its enum by number. The asset named missing is there to raise a warning. The validation test
// also expects this text to have no problems, so edits must keep it valid.
constexpr const char* kLobby = R"({
  "name": "Root", "rect": true,
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [10, 20], "pivot": [0, 1]},
    {"type": "TemplateTest::Widget", "count": 7, "speed": 2.5, "label": "hi", "flag": true,
     "offset": [1, 2, 3], "tint": [0.1, 0.2, 0.3, 0.4], "orientation": "Landscape",
     "numbers": [1, 2, 3], "style": {"size": 12, "font": "Sans", "offset": [4, 5], "owner": {"ref": "Panel"}},
     "curve": {"keys": [[0, 0], [1, 10, 0, 0]]}, "level": 4,
     "target": {"ref": "Panel/Button"}, "buddy": {"ref": "Panel", "component": "Marker"},
     "anchor": {"ref": "Panel"}, "icon": {"bundle": "ui", "asset": "star"},
     "targets": [{"ref": ""}, null, {"ref": "Panel"}],
     "frames": [{"bundle": "ui", "asset": "star"}, {"bundle": "ui", "asset": "missing"}]}
  ],
  "children": [
    {"name": "Panel", "rect": true,
     "components": [{"type": "RectTransform", "anchoredPosition": [5, 6]}, {"type": "Marker", "id": 3}],
     "children": [
       {"name": "Button", "active": false,
        "components": [{"type": "Transform", "localPosition": [1, 2, 3], "localScale": [2, 2, 2]},
                       {"type": "Widget", "orientation": 5}]}
     ]}
  ]
})";

// Owns the one asset and the request logs. The resolver it returns captures this, so it must not
// be used after the fixture is gone.
struct TemplateTest : RuntimeTest {
    void SetUp() override { RegisterTestTypes(); }

    // Counts roots of the active scene only; tests compare it before and after a failure to find
    // objects left behind.
    int RootCount() { return runtime.scenes().GetActiveScene().rootCount(); }

    /// Serves "ui"/"star" and records what the loader asked for.
    Engine::AssetResolver Resolver() {
        return [this](const std::string& bundle, const std::string& asset,
                      const Engine::TypeInfo* type) -> Engine::Object* {
            requested.push_back(bundle + "/" + asset);
            expectedTypes.push_back(type);
            // Null for any other name is how the resolver reports a missing asset; the loader then
            // warns and stores null.
            return bundle == "ui" && asset == "star" ? &star : nullptr;
        };
    }

    FakeSprite star{"star"};
    std::vector<std::string> requested;
    std::vector<const Engine::TypeInfo*> expectedTypes;
};

TEST_F(TemplateTest, LoadsEveryValueKindAndResolvesReferences) {
    Engine::ScopedLogCapture log;
    // The second argument is the name that starts each message about this template, as the warning
    // checked below shows.
    auto doc = TemplateDocument::Parse(kLobby, "ui/lobby");
    SceneObject* root = Engine::Instantiate(*doc, nullptr, false, Resolver());

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Root");
    SceneObject* panel = root->transform()->Find("Panel")->sceneObject();
    // Button is inactive, yet Find still reaches it by path.
    SceneObject* button = root->transform()->Find("Panel/Button")->sceneObject();
    auto* w = root->GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 7);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->label, "hi");
    EXPECT_TRUE(w->flag);
    ExpectVec(w->offset, Vector3(1, 2, 3));
    EXPECT_EQ(w->tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(w->orientation, Orientation::Landscape);
    EXPECT_EQ(w->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w->style.size, 12);
    EXPECT_EQ(w->style.font, "Sans");
    EXPECT_EQ(w->style.offset, Vector2(4, 5));
    EXPECT_EQ(w->style.owner.Get(), panel);
    EXPECT_EQ(w->curve.length(), 2);
    // The keys are (0, 0) and (1, 10) with flat tangents, so the middle of the segment is the
    // average of both values: 5.
    EXPECT_FLOAT_EQ(w->curve.Evaluate(0.5f), 5.0f);
    EXPECT_EQ(w->level(), 4);

    // Inner references: the object, a named component, the Transform for a Transform field.
    EXPECT_EQ(w->target.Get(), button);
    EXPECT_EQ(w->buddy, panel->GetComponent<Marker>());
    EXPECT_EQ(panel->GetComponent<Marker>()->id, 3);
    EXPECT_EQ(w->anchor, panel->transform());
    ASSERT_EQ(w->targets.size(), 3u);
    EXPECT_EQ(w->targets[0].Get(), root);
    // A null entry keeps its place in the list, so the later entries do not shift.
    EXPECT_EQ(w->targets[1].Get(), nullptr);
    EXPECT_EQ(w->targets[2].Get(), panel);

    // Assets through the resolver, asked with the field's type; a missing one warns.
    EXPECT_EQ(w->icon, &star);
    EXPECT_EQ(w->frames, (std::vector<FakeSprite*>{&star, nullptr}));
    // The star is asked for twice, once for icon and once for the first frame, in the order in
    // which the JSON lists them.
    EXPECT_EQ(requested, (std::vector<std::string>{"ui/star", "ui/star", "ui/missing"}));
    EXPECT_EQ(expectedTypes.front(), &Engine::TypeOf<FakeSprite>());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning,
                        "template 'ui/lobby': object 'Root': component 'TemplateTest::Widget': field 'frames[1]': "
                        "asset 'missing' of bundle 'ui' not found"),
              1u);

    // Transforms: RectTransform values, plain Transform values under a rect parent.
    Engine::RectTransform* rt = root->rectTransform();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(rt->sizeDelta(), Vector2(10, 20));
    EXPECT_EQ(rt->pivot(), Vector2(0, 1));
    EXPECT_EQ(panel->rectTransform()->anchoredPosition(), Vector2(5, 6));
    // Button has no "rect" key, and a rect parent does not turn it into one.
    EXPECT_EQ(button->rectTransform(), nullptr);
    ExpectVec(button->transform()->localPosition(), Vector3(1, 2, 3));
    ExpectVec(button->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(button->GetComponent<Widget>()->orientation, Orientation::Auto);

    // Active flags: the button stays inactive and did not wake.
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(button->GetComponent<Widget>()->awoke);
}

TEST_F(TemplateTest, FieldsAndReferencesAreSetBeforeAwakeAndAfterParenting) {
    SceneObject* holder = SceneObject::Create("Holder");
    auto doc = TemplateDocument::Parse(R"({"name": "Item", "components": [
        {"type": "Widget", "count": 9, "target": {"ref": "Child"}}],
        "children": [{"name": "Child"}]})",
                                       "item");
    SceneObject* item = Engine::Instantiate(*doc, holder->transform());
    auto* w = item->GetComponent<Widget>();
    EXPECT_TRUE(w->awoke);
    EXPECT_EQ(w->countAtAwake, 9);
    // Child comes after the components in the JSON, yet the reference is already resolved in
    // Awake, so the whole hierarchy must exist before any Awake runs.
    EXPECT_EQ(w->targetAtAwake, item->transform()->GetChild(0)->sceneObject());
    EXPECT_EQ(w->parentAtAwake, holder->transform());
}

struct ErrorCase {
    const char* what;
    // An owning string, because most cases are assembled at run time by wrap or by repeating
    // brackets.
    std::string json;
    std::vector<const char*> message;  // substrings
    bool badJson = false;              // ArgumentError from Parse rather than ReflectionError
};

TEST_F(TemplateTest, ErrorsNameTheProblemAndLeaveNoObjects) {
    // Puts the component on the third level, so messages must give the full path
    // Root/Panel/Button. The sibling Other has no components, which the case about a missing
    // component relies on.
    auto wrap = [](const std::string& component) {
        return R"({"name": "Root", "children": [{"name": "Panel", "children": [{"name": "Button", "components": [)" +
               component + R"(]}, {"name": "Other"}]}]})";
    };
    // Most cases fail on one bad entry. In the setter case the first Widget is valid and the
    // second raises, so objects already made must be removed again. The bad JSON case counts from
    // zero: the closing brace after the trailing comma is character 16. The last case nests 300
    // arrays to exceed the parser's depth limit.
    const std::vector<ErrorCase> cases = {
        {"unknown type",
         wrap(R"({"type": "Nope"})"),
         {"template 'ui/lobby': object 'Root/Panel/Button': unknown component type 'Nope'"}},
        {"unknown field",
         wrap(R"({"type": "Widget", "colour": [1, 1, 1, 1]})"),
         {"template 'ui/lobby': object 'Root/Panel/Button': component 'Widget': unknown field 'colour'"}},
        {"read-only field",
         wrap(R"({"type": "Widget", "awoke": true})"),
         {"component 'Widget': field 'awoke' is read-only"}},
        {"hierarchy member",
         wrap(R"({"type": "Transform", "parent": null})"),
         {"component 'Transform': field 'parent' cannot be set"}},
        {"wrong shape",
         wrap(R"({"type": "Widget", "offset": "up"})"),
         {"component 'Widget': field 'offset': expected an array or an object", "got a string"}},
        {"wrong length",
         wrap(R"({"type": "Widget", "tint": [1, 1]})"),
         {"field 'tint': expected an array of 4 numbers (r, g, b, a)", "got 2 elements"}},
        {"wrong element",
         wrap(R"({"type": "Widget", "numbers": [1, "2"]})"),
         {"field 'numbers[1]': expected an integer, got a string"}},
        {"fraction for int",
         wrap(R"({"type": "Widget", "count": 1.5})"),
         {"field 'count': expected an integer, got 1.5"}},
        {"unknown record field",
         wrap(R"({"type": "Widget", "style": {"colour": 1}})"),
         {"field 'style.colour': unknown field 'colour' of TemplateTest::Style"}},
        {"unknown enum name",
         wrap(R"({"type": "Widget", "orientation": "Sideways"})"),
         {"field 'orientation': unknown value 'Sideways'", "Portrait, Landscape, Auto"}},
        {"bad ref path",
         wrap(R"({"type": "Widget", "target": {"ref": "Panel/Nowhere"}})"),
         {"object 'Root/Panel/Button': component 'Widget': field 'target': no object 'Panel/Nowhere'"}},
        {"ref to missing component",
         wrap(R"({"type": "Widget", "buddy": {"ref": "Panel/Other", "component": "Marker"}})"),
         {"field 'buddy': object 'Panel/Other' has no component 'Marker'"}},
        {"ref of the wrong type",
         wrap(R"({"type": "Widget", "buddy": {"ref": "Panel"}})"),
         {"field 'buddy': object 'Panel' is a Host.Engine.SceneObject, not a Host.Engine.Component"}},
        {"rect entry on a plain object",
         wrap(R"({"type": "RectTransform", "sizeDelta": [1, 1]})"),
         {"component 'RectTransform': the object has no RectTransform"}},
        {"setter raises while building",
         wrap(R"({"type": "Widget", "count": 1}, {"type": "Widget", "level": -1})"),
         {"object 'Root/Panel/Button': component 'Widget': field 'level': ", "level must not be negative"}},
        {"bad JSON", R"({"name": "Root",})", {"template 'ui/lobby': invalid JSON at offset 16"}, true},
        {"not an object", "[1]", {"template 'ui/lobby': expected an object at the top, got an array"}, true},
        {"too deep", std::string(300, '[') + std::string(300, ']'), {"nested deeper than"}, true},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both baselines are read anew for each case, so something left behind by one case is not
        // blamed on the next.
        const int roots = RootCount();
        const int widgets = Widget::live;
        std::string message;
        try {
            auto doc = TemplateDocument::Parse(c.json, "ui/lobby");
            // Reached only if Parse succeeded, which a case marked as bad JSON must not do.
            EXPECT_FALSE(c.badJson);
            Engine::Instantiate(*doc);
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Engine::ReflectionError& e) {
            EXPECT_FALSE(c.badJson);
            message = e.what();
        } catch (const Engine::ArgumentError& e) {
            EXPECT_TRUE(c.badJson);
            message = e.what();
        }
        for (const char* part : c.message) EXPECT_THAT(message, HasSubstr(part));
        // Must hold whether the error came from parsing or halfway through building the objects.
        EXPECT_EQ(RootCount(), roots);
        EXPECT_EQ(Widget::live, widgets);
    }
}

TEST_F(TemplateTest, ValidateTemplateListsEveryProblemWithoutMakingObjects) {
    const int roots = RootCount();
    // Seven problems on two levels, three of them in the same component, show that validation
    // carries on after each one. The 3 in children has no name, so it is reported on Root by its
    // index.
    const auto problems = Engine::ValidateTemplate(R"({"name": "Root", "bogus": 1, "components": [
        {"type": "Widget", "colour": 1, "count": "x", "target": {"ref": "Missing"}},
        {"type": "Nope"}],
        "children": [{"name": "Kid", "active": "yes"}, 3]})",
                                                   "ui/lobby");
    // Compares whole messages but not their order.
    EXPECT_THAT(problems, ::testing::UnorderedElementsAre(
                              "template 'ui/lobby': object 'Root': unknown key 'bogus'",
                              "template 'ui/lobby': object 'Root': component 'Widget': unknown field 'colour'",
                              "template 'ui/lobby': object 'Root': component 'Widget': field 'count': expected an "
                              "integer, got a string",
                              "template 'ui/lobby': object 'Root': component 'Widget': field 'target': no object "
                              "'Missing' in the template",
                              "template 'ui/lobby': object 'Root': unknown component type 'Nope'",
                              "template 'ui/lobby': object 'Root/Kid': \"active\" must be a boolean, got a string",
                              "template 'ui/lobby': object 'Root': children[1] must be an object, got a number"));
    EXPECT_EQ(RootCount(), roots);

    // No resolver is passed, so the missing asset in this template does not count as a problem
    // here.
    EXPECT_THAT(Engine::ValidateTemplate(kLobby, "ui/lobby"), ::testing::IsEmpty());
    // The text ends after one character, so the error is at offset 1, and it is the only entry
    // because nothing could be parsed to check further.
    EXPECT_THAT(Engine::ValidateTemplate("{", "t"),
                ::testing::ElementsAre(HasSubstr("template 't': invalid JSON at offset 1")));
    // In a scene, the object path in a message starts at the root that holds the problem, here B.
    EXPECT_THAT(
        Engine::ValidateTemplate(R"({"roots": [{"name": "A"}, {"name": "B", "components": [{"type": "X"}]}]})", "s"),
        ::testing::ElementsAre("template 's': object 'B': unknown component type 'X'"));
}

TEST_F(TemplateTest, SceneRootsLandInTheirSceneThroughASceneSource) {
    // The empty reference path in A means A itself, since each root is the start for its own
    // references.
    auto doc = TemplateDocument::Parse(R"({"roots": [
        {"name": "A", "components": [{"type": "Widget", "target": {"ref": ""}}]},
        {"name": "B", "active": false}]})",
                                       "scenes/lobby");
    ASSERT_TRUE(doc->isScene());
    // A document with several roots cannot give back a single object, so Instantiate refuses it.
    EXPECT_THROW(Engine::Instantiate(*doc), Engine::ArgumentError);
    // The return value says whether this source handles the name. The scene is filled inside the
    // callback, so its roots are present when LoadScene returns.
    runtime.scenes().AddSceneSource([&](const std::string& name, Engine::Scene& scene) {
        if (name != "Lobby") return false;
        Engine::InstantiateScene(*doc, scene);
        return true;
    });
    Engine::Scene& lobby = runtime.scenes().LoadScene("Lobby", Engine::LoadSceneMode::Additive);
    const auto roots = lobby.GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "A");
    EXPECT_EQ(roots[1]->name(), "B");
    EXPECT_FALSE(roots[1]->activeSelf());
    auto* w = roots[0]->GetComponent<Widget>();
    EXPECT_TRUE(w->awoke);
    EXPECT_EQ(w->targetAtAwake, roots[0]);

    // Into a loaded scene that is not the active one: the active scene stays.
    Engine::Scene& side = runtime.scenes().CreateScene("Side");
    Engine::Scene& active = runtime.scenes().GetActiveScene();
    const auto made = Engine::InstantiateScene(*doc, side);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(side.rootCount(), 2);
    // Compares addresses, so it checks for the same Scene object and not merely an equal one.
    EXPECT_EQ(&runtime.scenes().GetActiveScene(), &active);
}

TEST_F(TemplateTest, CloneCopiesValuesAndRemapsInnerReferences) {
    Engine::ScopedLogCapture log;
    // Not part of the cloned hierarchy, so references to it must still point here in the clone.
    SceneObject* outside = SceneObject::Create("Outside");
    SceneObject* hero = SceneObject::Create("Hero", SceneObject::TransformKind::Rect);
    SceneObject* arm = SceneObject::Create("Arm", hero->transform(), SceneObject::TransformKind::Rect);
    arm->SetActive(false);
    auto* marker = arm->AddComponent<Marker>();
    marker->id = 5;
    hero->AddComponent<Plain>();
    hero->rectTransform()->SetAnchorMin(Vector2(0.1f, 0.2f));
    hero->rectTransform()->SetSizeDelta(Vector2(30, 40));
    hero->transform()->SetLocalScale(Vector3(2, 2, 2));
    arm->rectTransform()->SetAnchoredPosition(Vector2(7, 8));
    arm->rectTransform()->SetPivot(Vector2(0, 0));
    auto* w = hero->AddComponent<Widget>();
    w->count = 3;
    w->label = "hero";
    w->tint = Color(1, 0, 0, 1);
    w->target = arm;
    w->buddy = marker;
    w->anchor = outside->transform();
    // One list with an inner, an outer and a null reference, so remapping has to decide for each
    // element separately.
    w->targets = {hero, outside, nullptr};
    w->style.font = "Serif";
    w->style.owner = arm;
    w->curve = AnimationCurve::Linear(0, 0, 1, 2);
    w->SetLevel(6);
    // The disabled state is expected on the clone as well, although RegisterTestTypes lists no
    // such field for Widget.
    w->SetEnabled(false);

    Widget* cw = Engine::Instantiate(*w);  // the component form: the clone's Widget
    ASSERT_NE(cw, nullptr);
    SceneObject* clone = cw->sceneObject();
    // Only the root of the clone gets the suffix; Arm keeps its plain name.
    EXPECT_EQ(clone->name(), "Hero(Clone)");
    ASSERT_EQ(clone->transform()->childCount(), 1);
    SceneObject* armClone = clone->transform()->GetChild(0)->sceneObject();
    EXPECT_EQ(armClone->name(), "Arm");
    EXPECT_FALSE(armClone->activeSelf());
    // Arm's inactive state is copied to its own clone and does not spread to the parent.
    EXPECT_TRUE(clone->activeSelf());

    // Values, inner references remapped, outer kept.
    EXPECT_EQ(cw->count, 3);
    EXPECT_EQ(cw->label, "hero");
    EXPECT_EQ(cw->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(cw->level(), 6);
    EXPECT_FALSE(cw->enabled());
    EXPECT_EQ(cw->target.Get(), armClone);
    EXPECT_EQ(cw->buddy, armClone->GetComponent<Marker>());
    EXPECT_EQ(armClone->GetComponent<Marker>()->id, 5);
    EXPECT_EQ(cw->anchor, outside->transform());
    EXPECT_EQ(cw->targets, (std::vector<Ref<SceneObject>>{clone, outside, nullptr}));
    EXPECT_EQ(cw->style.font, "Serif");
    EXPECT_EQ(cw->style.owner.Get(), armClone);
    // The curve runs from 0 to 2 over one second, so halfway it gives 1.
    EXPECT_FLOAT_EQ(cw->curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(w->target.Get(), arm);  // the original is untouched

    // Transform values.
    EXPECT_EQ(clone->rectTransform()->anchorMin(), Vector2(0.1f, 0.2f));
    EXPECT_EQ(clone->rectTransform()->sizeDelta(), Vector2(30, 40));
    ExpectVec(clone->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(armClone->rectTransform()->anchoredPosition(), Vector2(7, 8));
    EXPECT_EQ(armClone->rectTransform()->pivot(), Vector2(0, 0));

    // The component without a factory is skipped with a warning.
    EXPECT_EQ(clone->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "TemplateTest::Plain has no registered factory"), 1u);
}

TEST_F(TemplateTest, CloneAwakeSeesCopiedValues) {
    SceneObject* original = SceneObject::Create("Orig");
    SceneObject* child = SceneObject::Create("Child", original->transform());
    auto* w = original->AddComponent<Widget>();
    // Set after AddComponent, so the value belongs to the live object and not to its construction.
    w->count = 11;
    w->target = child;
    SceneObject* clone = Engine::Instantiate(*original);
    auto* cw = clone->GetComponent<Widget>();
    EXPECT_TRUE(cw->awoke);
    // The snapshot fields are not registered, so 11 comes from the clone's own Awake and not from
    // a copied snapshot.
    EXPECT_EQ(cw->countAtAwake, 11);
    EXPECT_EQ(cw->targetAtAwake, clone->transform()->GetChild(0)->sceneObject());
}

TEST_F(TemplateTest, ParentAndWorldPositionStays) {
    SceneObject* parent = SceneObject::Create("Parent");
    // With this offset of 10 and the scale of 2 set next, a child at local x of 1 is at world x of
    // 10 + 2 * 1 = 12.
    parent->transform()->SetLocalPosition(Vector3(10, 0, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    SceneObject* holder = SceneObject::Create("Holder");
    // Lifts the original by 5, so its world position differs from its local one and the cases can
    // tell which of the two was kept.
    holder->transform()->SetLocalPosition(Vector3(0, 5, 0));
    SceneObject* original = SceneObject::Create("Orig", holder->transform());
    original->transform()->SetLocalPosition(Vector3(1, 0, 0));  // world (1, 5, 0)
    auto doc = TemplateDocument::Parse(
        R"({"name": "T", "components": [{"type": "Transform", "localPosition": [1, 0, 0]}]})", "t");

    struct Case {
        const char* what;
        bool fromTemplate;
        bool withParent;
        bool worldPositionStays;
        Vector3 local;
        Vector3 world;
    };
    // To stay at world x of 1 under the parent, local x becomes (1 - 10) / 2 = -4.5, and for the
    // clone y becomes 5 / 2 = 2.5. Without a parent the two sources differ even with the flag off:
    // a template uses its stored local values, while a clone keeps the original's world position.
    const Case cases[] = {
        {"template, no parent", true, false, false, {1, 0, 0}, {1, 0, 0}},
        {"template, local values", true, true, false, {1, 0, 0}, {12, 0, 0}},
        {"template, world values", true, true, true, {-4.5f, 0, 0}, {1, 0, 0}},
        {"clone, no parent keeps world", false, false, false, {1, 5, 0}, {1, 5, 0}},
        {"clone, local values", false, true, false, {1, 0, 0}, {12, 0, 0}},
        {"clone, world values", false, true, true, {-4.5f, 2.5f, 0}, {1, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform* p = c.withParent ? parent->transform() : nullptr;
        SceneObject* made = c.fromTemplate ? Engine::Instantiate(*doc, p, c.worldPositionStays)
                                           : Engine::Instantiate(*original, p, c.worldPositionStays);
        // With no parent requested, p is null, so this also checks that the clone does not join
        // the original's parent.
        EXPECT_EQ(made->transform()->parent(), p);
        ExpectVec(made->transform()->localPosition(), c.local);
        ExpectVec(made->transform()->position(), c.world);
    }
}

TEST(AnimationCurveTest, EvaluateFollowsHermiteSegmentsAndClamps) {
    const float inf = std::numeric_limits<float>::infinity();
    // The tangents are left out and act as zero, so the segment follows 3t^2 - 2t^3. At 0.25 that
    // is 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve flat({Keyframe(1, 1), Keyframe(0, 0)});  // sorted on construction
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    // The infinite outgoing tangent turns the segment into a step: 3 is held right up to the next
    // key, so 0.99 still gives 3.
    const AnimationCurve stepped({Keyframe(0, 3, 0, inf), Keyframe(1, 7)});
    // The last two arguments are the incoming and outgoing tangents. Both values are 0, so the
    // result comes from the slopes alone: at 0.5, 0.125 * 1 + (-0.125) * (-1) = 0.25.
    const AnimationCurve sloped({Keyframe(0, 0, 0, 1), Keyframe(1, 0, -1, 0)});
    struct Case {
        const char* what;
        // A reference, so each curve has to be a named local that outlives the table; a temporary
        // would not do.
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    const AnimationCurve empty;
    // With one key the value is 9 at any time, including times before the key.
    const AnimationCurve single({Keyframe(2, 9)});
    const Case cases[] = {
        {"flat tangents, middle", flat, 0.5f, 0.5f},
        {"flat tangents, quarter", flat, 0.25f, 0.15625f},
        {"at a key", flat, 1.0f, 1.0f},
        {"before the first key", flat, -3.0f, 0.0f},
        {"after the last key", flat, 5.0f, 1.0f},
        {"linear tangents", linear, 0.5f, 1.0f},
        {"linear tangents, late", linear, 1.5f, 3.0f},
        {"stepped", stepped, 0.99f, 3.0f},
        {"tangents shape the segment", sloped, 0.5f, 0.25f},
        {"empty curve", empty, 1.0f, 0.0f},
        {"single key", single, -1.0f, 9.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;

    // A copy, so that flat stays unchanged for the comparison after the removal.
    AnimationCurve edited = flat;
    // Returns the index of the new key in time order: 0.5 falls between 0 and 1, so it is 1.
    EXPECT_EQ(edited.AddKey(0.5f, 2.0f), 1);
    EXPECT_EQ(edited.AddKey(0.5f, 3.0f), -1);  // a key already has that time
    // The rejected key did not overwrite the value of the existing one.
    EXPECT_FLOAT_EQ(edited.Evaluate(0.5f), 2.0f);
    edited.RemoveKey(1);
    // Equality here also means that adding and removing the middle key left the neighbouring keys
    // as they were.
    EXPECT_EQ(edited, flat);
    // Two keys remain, so index 5 is out of range and raises an error instead of being ignored.
    EXPECT_THROW(edited.RemoveKey(5), Engine::ArgumentError);
}

}  // namespace
}  // namespace EngineTest
