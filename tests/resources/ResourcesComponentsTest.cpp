// The screen components that name bundle assets in their data (UIPrefabConfig,
// UIRawImage), and the facade's types as templates and scripts reach them.
#include <gmock/gmock.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/RawImage.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"
#include "resources/UIPrefabConfig.h"
#include "resources/UIRawImage.h"

namespace ResourcesTest {
namespace {

using Engine::LogLevel;
using Engine::SceneObject;
using Engine::Value;
using Orvane::UIPrefabConfig;
using Orvane::UIRawImage;
using Strings = std::vector<std::string>;

// The tests write a bundle "ui", give a component its bundle and asset names, step the runtime so
// that its Start runs, and then look at the objects made and at who holds the bundle. A
// component's requester name is built from its object's instance ID, so a test can predict it and
// check that destroying the object releases that holder. After Initialize the asset is expected
// within the first step; without it the tests wait for the bundle load to finish. The last two
// tests reach the same types through a JSON template and through the script registry.
constexpr const char* kEmptyNames = "bundleName或assetName为空字符串";

struct ResourcesComponentsTest : FacadeTest {
    // Names come in child order, so an exact comparison also checks which child was added first.
    static Strings ChildNames(const Engine::Transform& parent) {
        Strings names;
        for (int i = 0; i < parent.childCount(); ++i) names.push_back(parent.GetChild(i)->sceneObject()->name());
        return names;
    }
    // For an object with instance ID 12 and the prefix "RawImage_" this gives "RawImage_12".
    // UIPrefabConfig uses the prefix "GameObject_" and UIRawImage uses "RawImage_".
    static std::string Id(const std::string& prefix, const SceneObject& object) {
        return prefix + std::to_string(object.GetInstanceID());
    }
    /// A UI object with a raw image, optionally already showing a texture named `shown`.
    Engine::RawImage* MakeRawImage(const std::string& shown = "") {
        SceneObject* object = SceneObject::Create("Picture", SceneObject::TransformKind::Rect);
        auto* image = object->AddComponent<Engine::RawImage>();
        if (!shown.empty()) {
            // One pixel with four bytes of 255. The texture is created as "other.png", but the
            // error text expected later says "other", so the name being compared carries no
            // extension. Each call with a name replaces the texture made by the previous call, so
            // an image still showing that one must be gone first.
            shownTexture = std::make_unique<Engine::Texture2D>(shown + ".png", 1, 1, std::vector<std::uint8_t>(4, 255));
            image->SetTexture(shownTexture.get());
        }
        return image;
    }
    // The component sits on its own object, apart from the image, because it deactivates the
    // image's object and has to keep running meanwhile. `image` may be null. The fields have to be
    // set before the next step, when Start reads them.
    UIRawImage* MakeUIRawImage(Engine::RawImage* image, const std::string& bundle, const std::string& asset) {
        auto* component = SceneObject::Create("Screen")->AddComponent<UIRawImage>();
        component->rawImage = image;
        component->bundleName = bundle;
        component->assetName = asset;
        return component;
    }
    // Owns the texture that MakeRawImage hands to the image as a plain pointer, so that it stays
    // alive while the image shows it.
    std::unique_ptr<Engine::Texture2D> shownTexture;
};

// ---- UIPrefabConfig ----------------------------------------------------------------------------

TEST_F(ResourcesComponentsTest, PrefabConfigMakesTheTemplateUnderItselfAndReleasesOnDestroy) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    SceneObject* screen = SceneObject::Create("Screen");
    auto* config = screen->AddComponent<UIPrefabConfig>();
    config->bundleName = "ui";
    config->assetName = "panel";
    runtime.Step(0.016f);  // Start

    EXPECT_EQ(config->requesterName, Id("GameObject_", *screen));
    // The child is called "Panel" after the template's own root object, not "panel" after the
    // asset. It keeps its own child, "Label".
    EXPECT_EQ(ChildNames(*screen->transform()), Strings{"Panel"});
    EXPECT_EQ(ChildNames(*screen->transform()->GetChild(0)), Strings{"Label"});
    EXPECT_EQ(Requesters("ui"), Strings{config->requesterName});

    // The component was the bundle's only holder, so releasing it on destroy leaves no bundle
    // registered.
    Engine::Destroy(screen);
    runtime.Step(0.016f);
    EXPECT_TRUE(RegisteredNames().empty());
}

// Without Initialize the bundle is not ready in Start, and the template arrives some frames later.
// The wait is therefore on the child itself rather than on a fixed number of steps.
TEST_F(ResourcesComponentsTest, PrefabConfigWaitsForTheBundleBeforeInitialize) {
    WriteAssetBundle("ui");
    SceneObject* screen = SceneObject::Create("Screen");
    auto* config = screen->AddComponent<UIPrefabConfig>();
    config->bundleName = "ui";
    config->assetName = "panel";
    ASSERT_TRUE(StepUntil([&] { return screen->transform()->childCount() > 0; }));
    EXPECT_EQ(ChildNames(*screen->transform()), Strings{"Panel"});
}

// The requesting object is gone when the asset arrives, so the late delivery must not create
// anything, neither under the dead object nor elsewhere.
TEST_F(ResourcesComponentsTest, PrefabConfigDestroyedBeforeItsTemplateArrivesMakesNothing) {
    WriteAssetBundle("ui");
    SceneObject* screen = SceneObject::Create("Screen");
    auto* config = screen->AddComponent<UIPrefabConfig>();
    config->bundleName = "ui";
    config->assetName = "panel";
    runtime.Step(0.016f);  // Start: the fetch waits for the bundle
    Engine::Destroy(screen);
    // Waits until the bundle operation has really ended; checking earlier would pass only because
    // nothing had been delivered yet. The three frames after it leave room for a late callback.
    ASSERT_TRUE(StepUntil([] { return Orvane::AssetBundleMgr::m_InProgressOperations.empty(); }));
    runtime.StepFrames(3, 0.016f);
    // Searches by name in the whole scene, because a panel made without its parent would not show
    // up as anyone's child.
    EXPECT_EQ(SceneObject::Find("Panel"), nullptr);
}

// A component that loads nothing registers no requester, so its release would leave no trace. Each
// case therefore registers the predicted requester name beforehand and checks that destroying the
// object removes it.
TEST_F(ResourcesComponentsTest, PrefabConfigWithAnEmptyNameLoadsNothingButStillReleases) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    struct Case {
        const char* bundle;
        const char* asset;
    };
    for (const Case& c : {Case{"", "panel"}, Case{"ui", ""}, Case{"", ""}}) {
        SCOPED_TRACE(std::string(c.bundle) + "/" + c.asset);
        // A capture per case keeps the expected count at one message, also when both names are
        // empty.
        Engine::ScopedLogCapture lines;
        SceneObject* screen = SceneObject::Create("Screen");
        auto* config = screen->AddComponent<UIPrefabConfig>();
        config->bundleName = c.bundle;
        config->assetName = c.asset;
        // Something else holds the bundle under the requester the component will take.
        rm->PreLeadAsset("ui", Id("GameObject_", *screen));
        runtime.Step(0.016f);
        EXPECT_EQ(lines.Count(LogLevel::Info, kEmptyNames), 1u);
        EXPECT_EQ(screen->transform()->childCount(), 0);
        // Still the single holder registered above: the component added none of its own.
        EXPECT_EQ(Requesters("ui"), Strings{config->requesterName});

        Engine::Destroy(screen);
        runtime.Step(0.016f);
        EXPECT_TRUE(RegisteredNames().empty());
    }
}

// Both components load normally first, and simulation mode is switched on only before they are
// destroyed. In that mode the destroy releases nothing, so "ui" stays registered, where the other
// tests see it go.
TEST_F(ResourcesComponentsTest, ScreenComponentsKeepTheirBundlesInSimulationMode) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    SceneObject* screen = SceneObject::Create("Screen");
    auto* config = screen->AddComponent<UIPrefabConfig>();
    config->bundleName = "ui";
    config->assetName = "panel";
    UIRawImage* raw = MakeUIRawImage(MakeRawImage(), "ui", "atlas");
    runtime.Step(0.016f);
    EXPECT_EQ(Requesters("ui"), (Strings{config->requesterName, raw->PinUI}));

    Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    Engine::Destroy(screen);
    Engine::Destroy(raw->sceneObject());
    runtime.Step(0.016f);
    EXPECT_EQ(RegisteredNames(), Strings{"ui"});
}

// ---- UIRawImage ------------------------------------------------------------------------------

TEST_F(ResourcesComponentsTest, RawImageIsHiddenUntilItsTextureArrives) {
    WriteAssetBundle("ui");  // before Initialize: the texture comes through the task
    Engine::RawImage* image = MakeRawImage();
    UIRawImage* component = MakeUIRawImage(image, "ui", "atlas");
    runtime.Step(0.016f);  // Start
    EXPECT_EQ(component->PinUI, Id("RawImage_", *component->sceneObject()));
    // Hiding means deactivating the image's object, and it happens in Start, before any texture is
    // there.
    EXPECT_FALSE(image->sceneObject()->activeSelf());
    EXPECT_EQ(image->texture(), nullptr);

    ASSERT_TRUE(StepUntil([&] { return image->sceneObject()->activeSelf(); }));
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->texture()->name(), "atlas");
    EXPECT_EQ(Requesters("ui"), Strings{component->PinUI});
    // A fetch completed by the task leaves a cache entry, here held under PinUI. Fetches answered
    // synchronously leave none.
    ASSERT_EQ(rm->list.size(), 1u);
    EXPECT_EQ(rm->list[0]->holders, Strings{component->PinUI});

    Engine::Destroy(component->sceneObject());
    runtime.Step(0.016f);
    EXPECT_TRUE(RegisteredNames().empty());
    EXPECT_TRUE(rm->list.empty()) << "released through the facade: the entry goes with its holder";
}

// An image that already shows a texture is filled only if that texture's name equals assetName.
// "other" logs an error, requests nothing and leaves the image hidden; "atlas" matches and loads.
TEST_F(ResourcesComponentsTest, RawImageShowingAnotherTextureStaysHidden) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    struct Case {
        const char* shown;
        bool loads;
    };
    for (const Case& c : {Case{"other", false}, Case{"atlas", true}}) {
        SCOPED_TRACE(c.shown);
        Engine::ScopedLogCapture lines;
        Engine::RawImage* image = MakeRawImage(c.shown);
        UIRawImage* component = MakeUIRawImage(image, "ui", "atlas");
        runtime.Step(0.016f);
        EXPECT_EQ(lines.Count(LogLevel::Error, "已挂载的Rawimage = other,assetName = atlas"), c.loads ? 0u : 1u);
        EXPECT_EQ(image->sceneObject()->activeSelf(), c.loads);
        EXPECT_EQ(Requesters("ui"), c.loads ? Strings{component->PinUI} : Strings{"<none>"});
        if (c.loads) {
            EXPECT_NE(image->texture(), shownTexture.get()) << "the bundle's texture replaces it";
        }
        // Both objects must be gone before the next case: the component to give up the bundle, and
        // the image because the next MakeRawImage destroys the texture it shows.
        Engine::Destroy(component->sceneObject());
        Engine::Destroy(image->sceneObject());
        runtime.Step(0.016f);
    }
}

// Covers the two incomplete setups. With an empty bundle name PinUI is still assigned but the
// image stays visible; without an image one error is logged and nothing is loaded.
TEST_F(ResourcesComponentsTest, RawImageWithoutABundleNameDoesNothing) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    Engine::RawImage* image = MakeRawImage();
    UIRawImage* component = MakeUIRawImage(image, "", "atlas");
    UIRawImage* unset = MakeUIRawImage(nullptr, "ui", "atlas");
    runtime.Step(0.016f);
    EXPECT_EQ(component->PinUI, Id("RawImage_", *component->sceneObject()));
    EXPECT_TRUE(image->sceneObject()->activeSelf());
    // Both components sit on objects named "Screen", so a count of 1 also means that the one with
    // the empty bundle name logged no error with that name.
    EXPECT_EQ(log.Count(LogLevel::Error, unset->sceneObject()->name()), 1u) << "no raw image to fill";
    EXPECT_TRUE(RegisteredNames().empty());
}

// ---- templates and scripts ---------------------------------------------------------------------

TEST_F(ResourcesComponentsTest, AScreenTemplateDeclaresItsAssets) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    // `rawImage` refers to the child "Picture" and its component type, although the child appears
    // later in the document, so references can be resolved only once the children exist. The
    // LoadImageTool has an empty image name and therefore requests nothing.
    const auto doc = Engine::TemplateDocument::Parse(R"({
      "name": "Screen", "rect": true,
      "components": [
        {"type": "Orvane::UIPrefabConfig", "bundleName": "ui", "assetName": "panel"},
        {"type": "Orvane::UIRawImage", "bundleName": "ui", "assetName": "atlas",
         "rawImage": {"ref": "Picture", "component": "RawImage"}},
        {"type": "Orvane::LoadImageTool", "imageNameInspector": ""},
        {"type": "Orvane::ImageLoader", "retryCount": 3, "timeOut": 4}],
      "children": [{"name": "Picture", "rect": true, "components": [{"type": "RawImage"}]}]})",
                                                     "screen");
    SceneObject* screen = Engine::Instantiate(*doc);
    auto* image = screen->transform()->Find("Picture")->sceneObject()->GetComponent<Engine::RawImage>();
    EXPECT_EQ(screen->GetComponent<UIRawImage>()->rawImage.Get(), image);
    EXPECT_EQ(screen->GetComponent<Orvane::ImageLoader>()->retryCount, 3);
    EXPECT_EQ(screen->GetComponent<Orvane::ImageLoader>()->timeOut, 4);
    runtime.Step(0.016f);
    // "Picture" comes first because it belongs to the template; "Panel" is added when
    // UIPrefabConfig starts.
    EXPECT_EQ(ChildNames(*screen->transform()), (Strings{"Picture", "Panel"}));
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->texture()->name(), "atlas");
}

// Performs the calls a script would make, through type information and Value arguments, and
// compares the results with direct calls on `rm`.
TEST_F(ResourcesComponentsTest, ScriptsReachTheFacadeThroughTheRegistry) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    const Engine::Registry& registry = Engine::Registry::Instance();
    for (const char* path : {"Host.Orvane.ResourcesManager", "Host.Orvane.ResCatch", "Host.Orvane.ImageLoader",
                             "Host.Orvane.UIPrefabConfig", "Host.Orvane.UIRawImage", "Host.Orvane.LoadImageTool",
                             "Host.Engine.LoadSceneMode"})
        EXPECT_NE(registry.FindByScriptPath(path), nullptr) << path;
    const Engine::TypeInfo& type = *registry.FindByScriptPath("Host.Orvane.ResourcesManager");
    // The static property must give the existing facade object itself, not a new one.
    const Value facade = type.FindStaticProperty("Instance")->Get();
    EXPECT_EQ(facade.ObjectOrNull(), rm);

    // A script function as the callback of the four-argument GetRawImageSync.
    std::vector<std::string> delivered;
    using Callback = Orvane::ResourcesManager::TextureCallback;
    const Callback callback =
        [&](Engine::Texture2D* texture, const std::string& name) {
            delivered.push_back((texture ? texture->name() : "<none>") + ":" + name);
        };
    // The arguments follow the order bundle, asset, callback, requester. A C++ function has to
    // pass through ValueTraits to become a Value.
    const std::vector<Value> withCallback{Value("ui"), Value("atlas"), Engine::ValueTraits<Callback>::To(callback),
                                          Value("R1")};
    // The same method name serves two overloads, chosen by the arguments: four with a callback
    // deliver through it, while three return the texture directly.
    type.FindMethod("GetRawImageSync")->Call(facade, withCallback);
    EXPECT_EQ(delivered, Strings{"atlas:atlas"});
    const Value direct = type.FindMethod("GetRawImageSync")->Call(facade, std::vector<Value>{Value("ui"), Value("atlas"), Value("R2")});
    // Compares object identity: the registry call and the direct call must return the same texture
    // from the bundle.
    EXPECT_EQ(direct.ObjectOrNull(), rm->GetRawImageSync("ui", "atlas", "R2"));

    // The cache entries scripts read are the facade's own.
    rm->AddCatch("ui", "atlas", "R1", direct.ObjectOrNull());
    const Value list = type.FindField("list")->Get(facade);
    ASSERT_EQ(list.AsList().size(), 1u);
    const Engine::TypeInfo& entryType = *registry.FindByScriptPath("Host.Orvane.ResCatch");
    // The holder is added through the value read from the list, so it can appear in rm->list only
    // if that value refers to the facade's entry and not to a copy.
    entryType.FindMethod("AddHolder")->Call(list.AsList()[0], std::vector<Value>{Value("Script")});
    EXPECT_EQ(rm->list[0]->holders, (Strings{"R1", "Script"}));

    type.FindField("LoadtImageTimeOut")->Set(facade, Value(7));
    EXPECT_EQ(rm->LoadtImageTimeOut, 7);
    // Only the kind is checked, because the number itself depends on the clock.
    EXPECT_EQ(type.FindMethod("GetMillonTicks")->Call(facade, {}).kind(), Engine::ValueKind::Int);
}

}  // namespace
}  // namespace ResourcesTest
