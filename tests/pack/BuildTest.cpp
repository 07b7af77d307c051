// orvane-pack build: the bundles it writes open and load with the engine's reader, the
// manifests say what they must, output is reproducible, and a failed build changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "boot/VersionInfo.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "tests/pack/PackTestSupport.h"
#include "tools/pack/LuaCompiler.h"
#include "tools/pack/PackError.h"
#include "tools/pack/ZipArchive.h"

namespace PackTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using Orvane::Pack::BuildOptions;

// Each test builds the fixture's sample sources into a temporary folder and inspects the output.
// Open is the shared way into a built bundle, and it reads through Engine::AssetBundle, so these
// tests exercise the packer and the engine's reader together.
class BuildTest : public PackFixture {
protected:
    // As a member it is constructed before a test body runs and destroyed after it ends, so the
    // assets a test loads are used while it exists.
    Engine::Runtime runtime_;

    // The bundle name is also the path below the output folder, so "ui/lobby" is the file lobby in
    // the folder ui. The null check is an EXPECT because ASSERT macros need a void function. Null
    // therefore still reaches the caller, which has to stop with its own ASSERT_NE before using
    // the pointer.
    Engine::AssetBundle* Open(const fs::path& out, const std::string& bundle) {
        Engine::AssetBundle* b = Engine::AssetBundle::LoadFromFile((out / bundle).string());
        EXPECT_NE(b, nullptr) << bundle;
        return b;
    }
};

TEST_F(BuildTest, RoundTripLoadsEveryKindWithTheEngineReader) {
    const fs::path out = Dir("out");
    Build(out);

    Engine::AssetBundle* common = Open(out, "common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->bundleName(), "common");

    // Sprites: the rectangle shows the source image's own pixels, in the texture's row order.
    auto* coin = common->LoadAsset<Engine::Sprite>("coin");
    // coin is found by its short name, star by its full path in a different letter case. Both
    // forms of lookup have to keep working.
    auto* star = common->LoadAsset<Engine::Sprite>("assets/common/sprites/STAR.png");
    ASSERT_TRUE(coin && star);
    EXPECT_EQ(coin->rect().width, 2);
    EXPECT_EQ(coin->rect().height, 3);
    EXPECT_FLOAT_EQ(coin->pivot().y, 0.0f);
    EXPECT_FLOAT_EQ(star->pivot().x, 0.5f);
    const Engine::Texture2D* atlas = coin->texture().Get();
    ASSERT_NE(atlas, nullptr);
    // Both sprites point at one texture object, the packed atlas. The pixel checks below can
    // therefore read both through the same pointer.
    EXPECT_EQ(atlas, star->texture().Get());
    auto pixel = [&](int x, int y) {
        // Pixels are four bytes each, stored row after row. In a texture 8 wide, pixel (3, 1)
        // starts at (1 * 8 + 3) * 4 = 44. The cast makes the arithmetic std::size_t from the first
        // multiplication on.
        const std::size_t at = (static_cast<std::size_t>(y) * atlas->width() + x) * 4;
        return std::vector<std::uint8_t>(atlas->pixels().begin() + at, atlas->pixels().begin() + at + 4);
    };
    const int cx = static_cast<int>(coin->rect().x), cy = static_cast<int>(coin->rect().y);
    EXPECT_EQ(pixel(cx, cy), (std::vector<std::uint8_t>{0, 0, 255, 255}));      // coin's top row
    // The last pixel of the 2 by 3 sprite. Checking it as well as the first catches a rectangle
    // that is shifted, and rows that were flipped.
    EXPECT_EQ(pixel(cx + 1, cy + 2), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(static_cast<int>(star->rect().x) + 3, static_cast<int>(star->rect().y) + 3),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));

    auto* click = common->LoadAsset<Engine::SoundClip>("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->samples(), 400);
    EXPECT_EQ(click->frequency(), 8000);
    auto* readme = common->LoadAsset<Engine::TextAsset>("readme");
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->text(), "hello");

    Engine::AssetBundle* lobby = Open(out, "ui/lobby");
    ASSERT_NE(lobby, nullptr);
    auto* bg = lobby->LoadAsset<Engine::Texture2D>("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->width(), 8);
    EXPECT_EQ(bg->pixels()[4 * 3], 90);  // pixel (3, 0) red
    auto* lobbyTemplate = lobby->LoadAsset<Engine::ObjectTemplate>("lobby");
    ASSERT_NE(lobbyTemplate, nullptr);
    // The template instantiates, and its asset reference resolves into the other bundle.
    const auto document = Engine::TemplateDocument::Parse(lobbyTemplate->json(), "lobby");
    // Instantiate hands each asset reference to the callback. It answers for "common" alone and
    // returns null for other bundles, so a reference that names the wrong bundle shows up below as
    // an icon that is not star.
    Engine::SceneObject* root = Engine::Instantiate(
        *document, nullptr, false, [&](const std::string& bundle, const std::string& asset, const Engine::TypeInfo*) {
            return bundle == "common" ? common->LoadAsset(asset, Engine::AssetKind::Sprite) : nullptr;
        });
    ASSERT_NE(root, nullptr);
    Badge* badge = root->GetComponent<Badge>();
    ASSERT_NE(badge, nullptr);
    // This compares pointers, so loading the same asset twice from an open bundle has to give the
    // same object, not an equal copy.
    EXPECT_EQ(badge->icon, star);
    EXPECT_EQ(badge->label, "play");

    Engine::AssetBundle* spine = Open(out, "spine");
    ASSERT_NE(spine, nullptr);
    auto* hero = spine->LoadAsset<Engine::SkeletonData>("assets/spine/hero.skel");
    ASSERT_NE(hero, nullptr);
    // The length is given because the data ends in a zero byte: 2 + 8 + 1 = 11. Built from the
    // literal alone, the string would stop before that byte and have 10.
    EXPECT_EQ(hero->text(), std::string("\x01\x02skeleton\x00", 11));
    EXPECT_NE(spine->LoadAsset<Engine::SkeletonData>("assets/spine/hero.atlas.txt"), nullptr);

    Engine::AssetBundle* scenes = Open(out, "scenes");
    ASSERT_NE(scenes, nullptr);
    auto* scene = scenes->LoadAsset<Engine::SceneAsset>("main");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Engine::TemplateDocument::Parse(scene->json(), "main")->isScene());

    // Scripts: "Start.Lua.GameMain" is asset assets/luabytes/Start/Lua/GameMain.lua.bytes
    // of the file luabytes/start; other files of the folder are not scripts.
    Engine::AssetBundle* start = Open(out, "luabytes/start");
    ASSERT_NE(start, nullptr);
    auto* gameMain = start->LoadAsset<Engine::TextAsset>("assets/luabytes/Start/Lua/GameMain.lua.bytes");
    ASSERT_NE(gameMain, nullptr);
    EXPECT_EQ(gameMain->text(), kGameMain);
    // Listed names are lower case and sorted, although the lookup above used mixed case and
    // succeeded.
    EXPECT_THAT(start->GetAllAssetNames(),
                ElementsAre("assets/luabytes/start/lua/gamemain.lua.bytes", "assets/luabytes/start/main.lua.bytes"));

    // The build manifest: explicit dependencies plus the template's reference.
    Engine::AssetBundle* manifestBundle = Open(out, "manifest");
    ASSERT_NE(manifestBundle, nullptr);
    auto* manifest = manifestBundle->LoadAsset<Engine::BundleManifest>("assetbundlemanifest");
    ASSERT_NE(manifest, nullptr);
    // The manifest does not list its own bundle. versions.csv does list it, so the two lists
    // differ by that one name.
    EXPECT_THAT(manifest->GetAllAssetBundles(),
                ElementsAre("common", "luabytes/start", "scenes", "spine", "ui/lobby", "uiinitloading"));
    // Only "spine" stands in the depends list of pack.json. "common" is there because the lobby
    // template refers to the star sprite.
    EXPECT_THAT(manifest->GetDirectDependencies("ui/lobby"), ElementsAre("common", "spine"));
    EXPECT_TRUE(manifest->GetDirectDependencies("common").empty());
}

TEST_F(BuildTest, VersionsCsvListsEveryBundleWithItsDigest) {
    const fs::path out = Dir("out");
    Build(out);
    const std::string text = Slurp(out / "versions.csv");
    // The file opens with a UTF-8 byte order mark, then the version alone on the first line. The
    // literal is split in two because a hex escape takes every hex digit that follows, so "\xBF1"
    // would be read as one escape that is too large.
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF" "1.0.0\n"));
    const auto info = Orvane::VersionInfo::FromCsvText(text, Orvane::ManifestSource::Text);
    ASSERT_NE(info, nullptr);
    std::vector<std::string> paths;
    for (const auto& e : info->infoList) {
        paths.push_back(e->path);
        // Digest and size are computed again from the files on disk, so an entry written before
        // its bundle reached its final bytes would fail here.
        EXPECT_EQ(e->md5, FileTool::GetFileMd5((out / e->path).string())) << e->path;
        EXPECT_EQ(e->size, fs::file_size(out / e->path)) << e->path;
        EXPECT_EQ(e->version, "1.0.0");
    }
    EXPECT_THAT(paths, ElementsAre("common", "luabytes/start", "manifest", "scenes", "spine", "ui/lobby", "uiinitloading"));
    // Written with four fields per entry.
    EXPECT_THAT(text, HasSubstr("\nmanifest," + info->GetVersionFileInfo("manifest")->md5 + ","));
    // The version is the last field of an entry. The leading comma keeps the first line of the
    // file, which is the bare version, from satisfying this check.
    EXPECT_THAT(text, HasSubstr(",1.0.0\n"));
}

TEST_F(BuildTest, SameSourcesGiveIdenticalBytesAndOnlyChangedBundlesChange) {
    Build(Dir("a"));
    // Newer file times and a new source location must not matter.
    fs::rename(Src(), Dir("moved"));
    for (const auto& e : fs::recursive_directory_iterator(Dir("moved")))
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    // The sources no longer stand at Src(), so the description is loaded from the new place
    // directly. Paths or times that leak into a bundle would make the two snapshots differ.
    Orvane::Pack::RunBuild(Orvane::Pack::Description::Load(Dir("moved"), Dir("moved/pack.json")), {}, Dir("b"));
    EXPECT_EQ(Snapshot(Dir("a")), Snapshot(Dir("b")));

    Put(Dir("moved/common/readme.txt"), "hello again");
    Orvane::Pack::RunBuild(Orvane::Pack::Description::Load(Dir("moved"), Dir("moved/pack.json")), {}, Dir("c"));
    const auto a = Snapshot(Dir("a"));
    const auto c = Snapshot(Dir("c"));
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : a)
        if (c.at(path) != bytes) changed.push_back(path);
    // The new text changes the bundle that holds it, and versions.csv through that bundle's digest
    // and size. The manifest bundle has to keep its bytes, so nothing derived from the contents of
    // readme.txt may go into it.
    EXPECT_THAT(changed, ElementsAre("common", "versions.csv"));
}

TEST_F(BuildTest, BundleFilesAreSortedZipsWithTheIndexFirst) {
    const fs::path out = Dir("out");
    Build(out);
    const Orvane::Pack::ZipReader zip(out / "common");
    std::vector<std::string> names;
    for (const auto& e : zip.Entries()) names.push_back(e.name);
    // By plain sorting bundle.json would come after the "assets/" names, so its first place is a
    // rule of its own and the sorting covers the rest. The sprites have no entries of their own,
    // as their pixels are in the atlas image.
    EXPECT_THAT(names, ElementsAre("bundle.json", "assets/atlases/common.png", "assets/common/click.wav",
                                   "assets/common/readme.txt"));
    // Already-compressed images are stored as they are.
    EXPECT_FALSE(zip.Entries()[1].compressed);
}

TEST_F(BuildTest, FailedBuildLeavesThePreviousOutputUntouched) {
    const fs::path out = Dir("out");
    Build(out);
    const auto before = Snapshot(out);
    // This change is valid and the next one is not. If bundles were written to the output one at a
    // time, the new "common" could already be in place when the template fails, and the snapshot
    // would show it.
    Put(Src("common/readme.txt"), "changed");
    Put(Src("ui/lobby/lobby.template.json"), R"({"components": [{"type": "NoSuchComponent"}]})");
    EXPECT_THROW(Build(out), Orvane::Pack::PackError);
    EXPECT_EQ(Snapshot(out), before);
    // Nothing staged is left beside it.
    std::vector<std::string> beside;
    // The parent folder is listed whole, so a leftover temporary folder is found whatever its
    // name.
    for (const auto& e : fs::directory_iterator(dir_.path())) beside.push_back(e.path().filename().string());
    EXPECT_THAT(beside, UnorderedElementsAre("src", "out"));

    // A failed first build into a missing folder leaves no folder at all.
    EXPECT_THROW(Build(Dir("new/deeper/out")), Orvane::Pack::PackError);
    // The topmost missing folder is checked, which covers the levels below it too.
    EXPECT_FALSE(fs::exists(Dir("new")));
}

TEST_F(BuildTest, OutputMayNotBeTheSourceOrInsideIt) {
    EXPECT_THAT(ErrorOf([&] { Build(Src()); }), HasSubstr("source folder"));
    EXPECT_THAT(ErrorOf([&] { Build(Src("out")); }), HasSubstr("inside the source folder"));
    // Here the output would contain the source folder, so replacing the output would take the
    // sources with it.
    EXPECT_THAT(ErrorOf([&] { Build(dir_.path()); }), HasSubstr("source folder"));
    // The refusals have to come before anything is removed or written.
    EXPECT_TRUE(fs::exists(Src("pack.json")));
}

// Each problem is reported with the file and the line or field where it is.
struct ErrorCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // Breaks one thing in a fresh copy of the sources before the build runs.
    std::function<void(const fs::path& src)> mutate;
    // Every one of these has to occur in the error message, in any order.
    std::vector<std::string> expected;
};

class BuildErrorTest : public BuildTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BuildErrorTest, NamesFileAndPlace) {
    GetParam().mutate(Src());
    const std::string message = ErrorOf([&] { Build(Dir("out")); });
    ASSERT_FALSE(message.empty());
    for (const std::string& part : GetParam().expected) EXPECT_THAT(message, HasSubstr(part));
    // The output did not exist before, so a failed build must not leave even an empty folder.
    EXPECT_FALSE(fs::exists(Dir("out")));
}

// Changes the first occurrence only, so the search text has to be specific enough: "[\"spine\"]"
// with its brackets hits the dependency list and not the bundle's key. Text that is not found
// fails the test, which keeps a case from running on unchanged sources after the samples are
// edited.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = Slurp(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    Put(file, text);
}

// The line numbers refer to the sample sources, so adding or removing lines there means updating
// them here. The replacements stay within one line for the same reason. Indexes count from zero:
// the added "*.ogg" pattern is the third and is reported as files[2]. Names with a slash are
// quoted in the field path, as in bundles."ui/lobby", and plain ones are not. In AtlasTooSmall the
// added 16 by 16 image would fill the whole atlas, leaving no room for the other sprites.
const ErrorCase kErrorCases[] = {
    {"BadJson", [](const fs::path& s) { Replace(s / "pack.json", "\"platform\": \"Android\",", "\"platform\" \"Android\","); },
     {"pack.json:4:", "not valid JSON"}},
    {"PatternMatchesNothing",
     [](const fs::path& s) { Replace(s / "pack.json", "\"common/*.txt\"", "\"common/*.txt\", \"common/*.ogg\""); },
     {"pack.json:7: bundles.common.files[2]", "\"common/*.ogg\" matches no file"}},
    {"UnknownMember", [](const fs::path& s) { Replace(s / "pack.json", "\"depends\"", "\"depend\""); },
     {"pack.json:12: bundles.\"ui/lobby\".depend", "unknown member"}},
    {"UnknownDependency", [](const fs::path& s) { Replace(s / "pack.json", "[\"spine\"]", "[\"spin\"]"); },
     {"pack.json:12: bundles.\"ui/lobby\".depends[0]", "\"spin\""}},
    {"BadVersion", [](const fs::path& s) { Replace(s / "pack.json", "\"1.0.0\"", "\"1.x\""); },
     {"pack.json:3: version"}},
    {"UpperCaseBundle", [](const fs::path& s) { Replace(s / "pack.json", "\"spine\": {", "\"Spine\": {"); },
     {"pack.json:14: bundles.Spine", "lower case"}},
    {"UnknownTemplateField",
     [](const fs::path& s) { Replace(s / "ui/lobby/lobby.template.json", "\"label\"", "\"lable\""); },
     {"ui/lobby/lobby.template.json", "lable"}},
    {"TemplateNotJson", [](const fs::path& s) { Put(s / "scenes/main.scene.json", "{\n  \"roots\": [\n}"); },
     {"scenes/main.scene.json:3:", "not valid JSON"}},
    {"SceneWithoutRoots", [](const fs::path& s) { Put(s / "scenes/main.scene.json", R"({"name": "World"})"); },
     {"scenes/main.scene.json", "a scene is {\"roots\""}},
    {"ReferenceToMissingAsset",
     [](const fs::path& s) { Replace(s / "ui/lobby/lobby.template.json", "\"star\"", "\"moon\""); },
     {"ui/lobby/lobby.template.json:5: components[0].icon", "bundle \"common\" has no asset \"moon\""}},
    {"ReferenceToUnknownBundle",
     [](const fs::path& s) { Replace(s / "ui/lobby/lobby.template.json", "\"common\"", "\"uncommon\""); },
     {"ui/lobby/lobby.template.json:5: components[0].icon", "\"uncommon\""}},
    {"NotAnImage", [](const fs::path& s) { Put(s / "ui/lobby/bg.png", "text"); }, {"ui/lobby/bg.png", "PNG or JPEG"}},
    {"NotAWav", [](const fs::path& s) { Put(s / "common/click.wav", "text"); }, {"common/click.wav", "WAV"}},
    // Checked whether or not the scripts are precompiled.
    {"ScriptSyntaxError", [](const fs::path& s) { Put(s / "lua/Start/Main.lua", "local t = {\n  x = 1,\n  y = = 2\n}\n"); },
     {"lua/Start/Main.lua: the script does not load: Start/Main.lua:3:", "unexpected symbol near '='"}},
    {"ScriptFolderWithoutScripts", [](const fs::path& s) { Replace(s / "pack.json", "\"lua/Start\"", "\"lua/None\""); },
     {"pack.json:18: scripts.Start", "no .lua file"}},
    {"AtlasTooSmall", [](const fs::path& s) { Replace(s / "pack.json", "\"name\": \"common\",", "\"maxSize\": 16,"); Put(s / "common/sprites/big.png", Png(16, 16, [](int, int) { return Rgba{1, 2, 3, 255}; })); },
     {"pack.json:8: bundles.common.atlas", "do not fit"}},
    {"DependencyCycle",
     [](const fs::path& s) { Replace(s / "pack.json", "\"spine\": {\"files\"", "\"spine\": {\"depends\": [\"ui/lobby\"], \"files\""); },
     {"pack.json", "cycle: spine -> ui/lobby -> spine"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BuildErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildTest, LuacMissingIsAClearErrorAndPrecompiledChunksLoad) {
    BuildOptions options;
    options.luacProgram = "no-such-luac";
    // From here on the description itself asks for luac, while options.luac is still unset. The
    // error has to name that origin.
    Replace(Src("pack.json"), "\"platform\"", "\"luac\": true, \"platform\"");
    const std::string fromDescription = ErrorOf([&] { Build(Dir("out"), options); });
    EXPECT_THAT(fromDescription, HasSubstr("pack.json: \"luac\" is true"));
    EXPECT_THAT(fromDescription, HasSubstr("\"no-such-luac\" was not found"));
    // With both set, the message names the command line option instead of the description.
    options.luac = true;
    EXPECT_THAT(ErrorOf([&] { Build(Dir("out"), options); }), HasSubstr("--luac is given"));

    // Skipping returns from the test at once, so it stands after the checks that need no installed
    // compiler.
    if (Orvane::Pack::FindProgram("luac5.4").empty()) GTEST_SKIP() << "luac5.4 (package lua5.4) is not installed";
    options.luacProgram = "luac5.4";
    Build(Dir("out"), options);
    const Orvane::Pack::ZipReader zip(Dir("out/luabytes/start"));
    const auto chunk = zip.Read("assets/luabytes/start/lua/gamemain.lua.bytes");
    // Stops the test before the iterator arithmetic below can run past the end of a short chunk.
    ASSERT_GE(chunk.size(), 4u);
    // Precompiled Lua chunks begin with an escape byte and "Lua", which source text does not, so
    // this shows that the script was really compiled.
    EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "\x1bLua");
    // Compiled chunks have to be reproducible as well, so the output folder's name must not find
    // its way into them.
    Build(Dir("again"), options);
    EXPECT_EQ(Snapshot(Dir("out")), Snapshot(Dir("again")));

    // With luac on, a syntax error has to be reported under the same file name and wording as in
    // the ScriptSyntaxError case, which builds without it.
    Put(Src("lua/Start/Main.lua"), "local x = = 1\n");
    EXPECT_THAT(ErrorOf([&] { Build(Dir("out"), options); }), HasSubstr("lua/Start/Main.lua: the script does not load: "));
}

}  // namespace
}  // namespace PackTest
