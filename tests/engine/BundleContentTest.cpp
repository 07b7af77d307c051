/*
 * Builds a small asset bundle on disk, opens it, and checks that references stored in its JSON by
 * bundle and asset name turn into live objects. The fixture registers a reflected component,
 * writes the index and its entries into a zip, then loads that zip as the bundle both tests use.
 * One test follows the references through an instantiated template and an unload, the other
 * through a scene loaded by name. The component must be registered before either is built, since
 * the JSON names it by its registered type string.
 */
#include <gtest/gtest.h>

#include "BundleTestFiles.h"
#include "EngineTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "support/TempDir.h"

namespace EngineTest {
namespace {

using namespace BundleTestFiles;

class IconHolder : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Sprite> icon;
    Engine::Ref<Engine::TextAsset> notes;
};

// SetUp runs this before each test, while the registry is reached through a shared instance; when
// BeginModule returns false the type is not added again.
void RegisterIconHolder() {
    auto& r = Engine::Registry::Instance();
    if (!r.BeginModule("tests.bundlecontent")) return;
    r.Add<IconHolder>("EngineTest::IconHolder", Engine::TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<IconHolder>())
        .Field("icon", &IconHolder::icon)
        .Field("notes", &IconHolder::notes);
}

// The keys match the names given to Field. The icon is named by its short name and the notes by
// full path, so both ways of naming an asset are covered.
const char* kHolder = R"({"name": "Holder", "components": [
    {"type": "EngineTest::IconHolder", "icon": {"bundle": "ui", "asset": "ball"},
     "notes": {"bundle": "ui", "asset": "assets/ui/readme.txt"}}]})";
const char* kLobbyScene = R"({"roots": [{"name": "Lobby", "children": [)"
                     R"({"name": "Holder", "components": [{"type": "EngineTest::IconHolder",)"
                     R"( "icon": {"bundle": "ui", "asset": "ball"}}]}]}]})";

struct BundleContentTest : RuntimeTest {
    void SetUp() override {
        RegisterIconHolder();
        // 2 x 2 pixels of 4 bytes each need 16 bytes; 255 throughout gives opaque white.
        const std::string png = Png(2, 2, std::vector<std::uint8_t>(16, 255));
        // The texture and the sprite share the entry atlas.png; the sprite adds its texture's path
        // and a 1 x 1 rect inside the 2 x 2 image.
        const std::string index = IndexJson(
            "ui", {{"assets/ui/atlas.png", "texture", "atlas.png"},
                   {"assets/ui/ball.png", "sprite", "atlas.png",
                    ", \"texture\": \"assets/ui/atlas.png\", \"rect\": [0, 0, 1, 1], \"pivot\": [0.5, 0.5]"},
                   {"assets/ui/readme.txt", "text", "readme.txt"},
                   {"assets/ui/holder.template", "template", "holder.json"},
                   {"assets/ui/lobby.scene", "scene", "lobby.json"}});
        // Entry names here must equal the "entry" values of the index.
        WriteZip(dir.path() / "ui", {{"bundle.json", index},
                                     {"atlas.png", png},
                                     {"readme.txt", "hello"},
                                     {"holder.json", kHolder},
                                     {"lobby.json", kLobbyScene}});
        bundle = Engine::AssetBundle::LoadFromFile(dir("ui"));
        ASSERT_NE(bundle, nullptr);
    }
    TestSupport::TempDir dir{"orvane-bundlecontent"};
    Engine::AssetBundle* bundle = nullptr;
};

TEST_F(BundleContentTest, TemplateAssetReferencesResolveThroughOpenBundles) {
    auto* tmpl = bundle->LoadAsset<Engine::ObjectTemplate>("holder");
    ASSERT_NE(tmpl, nullptr);
    Engine::SceneObject* made = Engine::Instantiate(*tmpl);
    auto* holder = made->GetComponent<IconHolder>();
    ASSERT_NE(holder, nullptr);
    // Compares pointers: the reference must yield the very object that LoadAsset returns, not an
    // equal copy.
    EXPECT_EQ(holder->icon.Get(), bundle->LoadAsset<Engine::Sprite>("ball"));
    ASSERT_TRUE(holder->notes);
    EXPECT_EQ(holder->notes->text(), "hello");

    bundle->Unload(true);
    EXPECT_FALSE(holder->icon) << "objects of an unloaded bundle read as destroyed";
}

TEST_F(BundleContentTest, ScenesLoadFromSceneAssets) {
    // Comes before LoadScene so that scene names can be looked up in open bundles.
    Engine::AddBundleSceneSource(runtime.scenes());
    Engine::Scene& scene = runtime.scenes().LoadScene("lobby");
    ASSERT_EQ(scene.rootCount(), 1);
    Engine::SceneObject* holder = Engine::SceneObject::Find("Lobby/Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<IconHolder>()->icon.Get(), bundle->LoadAsset<Engine::Sprite>("ball"));
    EXPECT_THROW(runtime.scenes().LoadScene("missing"), Engine::NotFoundError);
}

}  // namespace
}  // namespace EngineTest
