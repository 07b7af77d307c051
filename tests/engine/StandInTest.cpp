// The ray and bounds values and the stand-in engine types as scripts reach them through
// the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BundleTestFiles.h"
#include "EngineTestSupport.h"
#include "engine/anim/StandIns.h"
#include "engine/assets/AssetBundle.h"
#include "engine/math/Bounds.h"
#include "engine/math/Ray.h"
#include "engine/math/Ray2D.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/ui/GradientEffect.h"
#include "support/TempDir.h"

namespace EngineTest {
namespace {

using namespace Engine;

// Fixture for tests that use types the way a script does: a path string finds the type, and a
// method name finds the call. RuntimeTest supplies the `runtime` that the device tests read and
// change.
class StandInTest : public RuntimeTest {
protected:
    // Throws on an unknown path, so a misspelt or unregistered type stops the test with that path
    // in the error instead of a null dereference. Returning a reference lets callers chain lookups
    // directly.
    static const TypeInfo& Type(const std::string& path) {
        const TypeInfo* type = Registry::Instance().FindByScriptPath(path);
        if (!type) throw NotFoundError(path);
        return *type;
    }
    // The method is looked up on the type the value itself carries, so `self` must hold a boxed
    // value and `method` must exist on its type; neither pointer is checked here.
    static Value Call(const Value& self, const char* method, std::vector<Value> args) {
        return self.BoxedType()->FindMethod(method)->Call(self, args);
    }
};

TEST_F(StandInTest, EveryTypeIsReachableByScriptPathWithItsKindAndBase) {
    struct Case {
        const char* path;
        TypeKind kind;
        const char* base;  // script path of a required ancestor, or null
    };
    // Each Class row names a base, while the struct, static and host-class rows leave it null and
    // so have only their kind checked.
    const Case cases[] = {
        {"Host.Engine.Ray", TypeKind::Struct, nullptr},
        {"Host.Engine.Ray2D", TypeKind::Struct, nullptr},
        {"Host.Engine.Bounds", TypeKind::Struct, nullptr},
        {"Host.Engine.LineRenderer", TypeKind::Class, "Host.Engine.Renderer"},
        {"Host.Engine.SkinnedMeshRenderer", TypeKind::Class, "Host.Engine.Renderer"},
        {"Host.Engine.Light", TypeKind::Class, "Host.Engine.Behaviour"},
        {"Host.Engine.AnimatorController", TypeKind::Struct, nullptr},
        {"Host.Engine.SpriteAtlas", TypeKind::HostClass, nullptr},
        {"Host.Engine.SystemInfo", TypeKind::Static, nullptr},
        {"Host.Engine.Resources", TypeKind::Static, nullptr},
        {"Host.Engine.UI.Gradient", TypeKind::Class, "Host.Engine.Behaviour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TypeInfo& type = Type(c.path);
        EXPECT_EQ(type.kind(), c.kind);
        // The base goes through the same lookup, so its path has to be registered too.
        if (c.base) {
            EXPECT_TRUE(type.IsA(Type(c.base)));
            EXPECT_TRUE(static_cast<bool>(type.AddComponentFactory()));  // templates and scripts can add it
        }
    }
}

TEST_F(StandInTest, ComponentsAddByFactoryAndKeepTheirState) {
    SceneObject* object = SceneObject::Create("Fx");
    // The factory attaches the component to the object it is given but returns a plain Object
    // pointer, hence the cast, which also proves the concrete type.
    Object* added = Type("Host.Engine.UI.Gradient").AddComponentFactory()(*object);
    auto* gradient = dynamic_cast<GradientEffect*>(added);
    ASSERT_NE(gradient, nullptr);
    gradient->topColor = Color::red;
    gradient->bottomColor = Color::blue;
    EXPECT_EQ(gradient->ColorAt(1.0f), Color::red);
    EXPECT_EQ(gradient->ColorAt(-3.0f), Color::blue);  // clamped to the bottom edge

    auto* line = object->AddComponent<LineRenderer>();
    // A count of 2 makes indices 0 and 1 valid. Point 0 is never written and reads as zero, while
    // index 2 equals the count and is rejected.
    line->SetPositionCount(2);
    line->SetPosition(1, Vector3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(0), Vector3::zero);
    EXPECT_THROW(line->SetPosition(2, Vector3::one), ArgumentError);
    EXPECT_THROW(line->GetPosition(-1), ArgumentError);
    // A negative count leaves the line empty rather than throwing, unlike a negative index.
    line->SetPositionCount(-1);
    EXPECT_EQ(line->positionCount(), 0);

    // The light is written through reflection and read back through GetComponent, which shows that
    // the boxed value refers to the attached component and not to a copy. The double 2.5 must also
    // convert to the float field.
    const Value light = Value(Type("Host.Engine.Light").AddComponentFactory()(*object));
    const TypeInfo& lightType = Type("Host.Engine.Light");
    lightType.FindField("intensity")->Set(light, Value(2.5));
    EXPECT_FLOAT_EQ(object->GetComponent<Light>()->intensity, 2.5f);
    lightType.FindProperty("enabled")->Set(light, Value(false));
    EXPECT_FALSE(object->GetComponent<Light>()->enabled());
}

TEST_F(StandInTest, RaysAndBoundsComputeThroughTheRegistry) {
    const Value ray = Type("Host.Engine.Ray").Construct(
        std::vector<Value>{Value::Box(Vector3(1, 0, 0)), Value::Box(Vector3(0, 0, 5))});
    // From origin (1, 0, 0), two units along (0, 0, 1) give (1, 0, 2); with the raw direction (0,
    // 0, 5) z would be 10.
    EXPECT_EQ(*Call(ray, "GetPoint", {Value(2)}).Unbox<Vector3>(), Vector3(1, 0, 2));  // direction normalised

    const Value ray2 = Type("Host.Engine.Ray2D").Construct(
        std::vector<Value>{Value::Box(Vector2(0, 1)), Value::Box(Vector2(3, 4))});
    // Direction (3, 4) has length 5, so the unit direction is (0.6, 0.8); five units of it are (3,
    // 4), and adding the origin (0, 1) gives (3, 5).
    EXPECT_EQ(*Call(ray2, "GetPoint", {Value(5)}).Unbox<Vector2>(), Vector2(3, 5));

    // Bounds(center, size): the box from (-1,-1,-1) to (1,1,1).
    const Value box = Type("Host.Engine.Bounds").Construct(
        std::vector<Value>{Value::Box(Vector3::zero), Value::Box(Vector3(2, 2, 2))});
    EXPECT_TRUE(Call(box, "Contains", {Value::Box(Vector3(1, 1, 1))}).AsBool());  // faces included
    EXPECT_FALSE(Call(box, "Contains", {Value::Box(Vector3(1.5f, 0, 0))}).AsBool());
    // The call changes the boxed struct in place, which is why the later Unbox sees the growth.
    // Only the upper x face moves, from 1 to 3, so the x size becomes 3 - (-1) = 4.
    Call(box, "Encapsulate", {Value::Box(Vector3(3, 0, 0))});
    const Bounds grown = *box.Unbox<Bounds>();
    EXPECT_EQ(grown.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(grown.max(), Vector3(3, 1, 1));
    EXPECT_EQ(*Type("Host.Engine.Bounds").FindProperty("size")->Get(box).Unbox<Vector3>(), Vector3(4, 2, 2));
}

class SpriteAtlasTest : public StandInTest {
protected:
    // A member and not a local of OpenBundle, so the directory object lasts for the whole test
    // body, beyond the loading of the bundle.
    TestSupport::TempDir dir{"orvane-atlas"};

    /// An atlas texture with two sprites and a second texture with one sprite.
    AssetBundle* OpenBundle() {
        using namespace BundleTestFiles;
        // 4 x 2 pixels of four bytes, 32 in all, every one 200. The width leaves room for two 2 x
        // 2 sprites side by side; the tests never look at the colours.
        const std::string png = Png(4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200));
        // The "texture" path ties a sprite to its atlas: both balls name atlas.png and the icon
        // names other.png. The last column is raw JSON with a leading comma, so that it can
        // continue an entry.
        const std::vector<IndexAsset> assets = {
            {"assets/ui/atlas.png", "texture", "atlas.png"},
            {"assets/ui/ball_a.png", "sprite", "atlas.png", R"(, "texture": "assets/ui/atlas.png", "rect": [0, 0, 2, 2])"},
            {"assets/ui/ball_b.png", "sprite", "atlas.png", R"(, "texture": "assets/ui/atlas.png", "rect": [2, 0, 2, 2])"},
            {"assets/ui/other.png", "texture", "other.png"},
            {"assets/ui/icon.png", "sprite", "other.png", R"(, "texture": "assets/ui/other.png", "rect": [0, 0, 1, 1])"},
        };
        WriteZip(dir.path() / "ui", {{"atlas.png", png}, {"other.png", png}, {"bundle.json", IndexJson("ui", assets)}});
        return AssetBundle::LoadFromFile((dir.path() / "ui").string());
    }
};

TEST_F(SpriteAtlasTest, HoldsTheSpritesOfOneTextureAndFindsThemByName) {
    AssetBundle* bundle = OpenBundle();
    ASSERT_NE(bundle, nullptr);

    // A static method has no instance, so an empty Value stands in for self. The texture is asked
    // for by its bare name, without folder or extension, as are the sprites below.
    const Value atlas = Type("Host.Engine.SpriteAtlas").FindStaticMethod("FromBundle")->Call(
        Value(), std::vector<Value>{Value(bundle), Value("atlas")});
    const TypeInfo& type = Type("Host.Engine.SpriteAtlas");
    EXPECT_EQ(type.FindProperty("spriteCount")->Get(atlas).AsInt(), 2);
    auto* b = dynamic_cast<Sprite*>(Call(atlas, "GetSprite", {Value("ball_b")}).AsObject());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect(), Rect(2, 0, 2, 2));
    EXPECT_TRUE(Call(atlas, "GetSprite", {Value("icon")}).IsNil());  // another texture's sprite
    EXPECT_TRUE(Call(atlas, "GetSprite", {Value("missing")}).IsNil());

    // An unknown texture gives null, not an empty atlas.
    EXPECT_EQ(SpriteAtlas::FromBundle(*bundle, "no_such_texture"), nullptr);

    // Sprites freed with their bundle drop out of the atlas.
    bundle->Unload(true);
    // The atlas value itself outlives the unload. The sprites are asked for again by name, because
    // `b` still points at a freed one.
    EXPECT_EQ(atlas.Unbox<SpriteAtlas>()->spriteCount(), 0);
    EXPECT_EQ(atlas.Unbox<SpriteAtlas>()->GetSprite("ball_b"), nullptr);
}

TEST_F(StandInTest, SystemInfoReadsTheDeviceProfileAndFallsBackToDesktopValues) {
    const TypeInfo& info = Type("Host.Engine.SystemInfo");
    const char* texts[] = {"deviceModel", "deviceName", "deviceUniqueIdentifier", "operatingSystem", "graphicsDeviceName"};
    // Shared by both passes, so the blanked profile has to meet the same conditions as the full
    // one.
    auto checkAll = [&] {
        for (const char* name : texts) EXPECT_FALSE(info.FindStaticProperty(name)->Get().AsString().empty()) << name;
        EXPECT_GT(info.FindStaticProperty("systemMemorySize")->Get().AsInt(), 0);
        EXPECT_GT(info.FindStaticProperty("processorCount")->Get().AsInt(), 0);
    };
    checkAll();
    // While the profile has text, that exact text is reported; the fallback applies only to empty
    // fields.
    EXPECT_EQ(SystemInfo::deviceModel(), runtime.device().deviceModel);
    EXPECT_EQ(SystemInfo::operatingSystem(), runtime.device().operatingSystem);

    // Must be a reference: clearing a copy would leave the runtime's own profile untouched. Only
    // four text fields are blanked, so the memory and processor checks run again on unchanged
    // profile numbers.
    DeviceProfile& device = runtime.device();
    device.name.clear();
    device.deviceModel.clear();
    device.deviceUniqueIdentifier.clear();
    device.operatingSystem.clear();
    checkAll();

    // Loading this path yields nil and does not throw.
    EXPECT_TRUE(Type("Host.Engine.Resources").FindStaticMethod("Load")->Call(Value(), std::vector<Value>{Value("ui/logo")}).IsNil());
}

TEST_F(StandInTest, AnimatorControllerIsAValueWithClips) {
    // Built without arguments, the controller starts with no clips. Setting the field alters the
    // struct inside the Value, so the later Unbox reads the new name.
    const Value controller = Type("Host.Engine.AnimatorController").Construct(std::vector<Value>{});
    Type("Host.Engine.AnimatorController").FindField("name")->Set(controller, Value("SlotWin"));
    EXPECT_EQ(controller.Unbox<AnimatorController>()->name, "SlotWin");
    EXPECT_TRUE(controller.Unbox<AnimatorController>()->animationClips.empty());
}

}  // namespace
}  // namespace EngineTest
