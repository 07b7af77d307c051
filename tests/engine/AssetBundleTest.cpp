/*
 * Checks the life of an asset bundle, a zip archive whose bundle.json lists the assets and the
 * archive entries they are read from. Each test writes its archives into a temporary folder, opens
 * them from file, memory or a worker, and loads assets by path or short name. Error reports are
 * checked by counting captured log lines, so a test that expects one error also fails on a second.
 * Ref handles kept across an unload or a destroy show what was freed, since they then read null.
 * The manifest parser is tested without a runtime, and the last test concerns the process's time
 * zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BundleTestFiles.h"
#include "EngineTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRegistry.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace Engine {
// Called by the registry test near the end, which looks the asset types up by script path.
void RegisterAssetTypes(Registry& registry);
}

namespace EngineTest {
namespace {

using namespace BundleTestFiles;
using Engine::Asset;
using Engine::AssetBundle;
using Engine::AssetKind;
using Engine::LogLevel;
using Engine::Ref;
using Engine::ScopedLogCapture;

// A 4x2 atlas: each pixel's channels encode its position, so rectangles can be checked.
std::vector<std::uint8_t> AtlasPixels() {
    // Eight pixels of four bytes, row by row from y = 0, in the order Texture2D::pixels() is
    // compared with. Pixel (3, 1) is 180, 200, 7, 255; the largest products still fit a byte.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) px.insert(px.end(), {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 200), 7, 255});
    return px;
}

const std::string kScript = "local GameMain = {}\nreturn GameMain\n";
const std::string kTemplate = R"({"name": "KenoPanel", "active": true, "components": [], "children": []})";
const std::string kScene = R"({"roots": []})";
// The length is given because the text holds a NUL byte: built from the bare literal, the string
// would end after "SKEL" and the test would miss a loader that cuts there.
const std::string kSkeleton = std::string("SKEL\0\x01\x02", 7);
// ui/keno stands before ui/common, against name order, so a manifest that sorts its bundles is
// noticed.
const std::string kManifest = R"({"bundles": {"ui/keno": ["ui/common"], "ui/common": []}})";

// The log capture spans the whole test, so its counts are running totals until a test clears the
// sink. The temporary folder and the capture are made anew for each test.
class AssetBundleTest : public RuntimeTest {
protected:
    TestSupport::TempDir dir{"orvane-bundles"};
    ScopedLogCapture log;

    // Adds the index as the last entry and returns the path as a string for LoadFromFile. The file
    // name and the bundle name are separate arguments, though the callers here pass the same text
    // for both.
    std::string Write(const std::string& file, const std::string& name, const std::vector<IndexAsset>& assets,
                      std::vector<ZipEntry> entries) {
        entries.push_back({"bundle.json", IndexJson(name, assets)});
        WriteZip(dir.path() / file, entries);
        return dir(file);
    }

    /// One bundle holding every kind of asset.
    std::string WriteEveryKind() {
        // Each asset gives its path, its kind and the archive entry to read; a fourth string is
        // raw JSON put into its index object, hence the leading comma. The two sprites name the
        // atlas's own entry and cover its left and right halves. The second leaves out the pivot
        // to bring out the default of (0.5, 0.5).
        return Write("ui/keno", "ui/keno",
                     {
                         {"assets/luabytes/start/lua/gamemain.lua.bytes", "text", "lua/gamemain.lua.bytes"},
                         {"assets/ui/keno/keno_atlas.png", "texture", "keno_atlas.png"},
                         {"assets/ui/keno/keno_ball06.png", "sprite", "keno_atlas.png",
                          R"(, "texture": "assets/ui/keno/keno_atlas.png", "rect": [0, 0, 2, 2], "pivot": [0.5, 0.25])"},
                         {"assets/ui/keno/keno_ball07.png", "sprite", "keno_atlas.png",
                          R"(, "texture": "assets/ui/keno/keno_atlas.png", "rect": [2, 0, 2, 2])"},
                         {"assets/ui/photo.jpg", "texture", "photo.jpg"},
                         {"assets/sound/click.wav", "sound", "click.wav"},
                         {"assets/sound/beep8.wav", "sound", "beep8.wav"},
                         {"assets/sound/silence.ogg", "sound", "silence.ogg"},
                         {"assets/prefabs/KenoPanel.prefab", "template", "KenoPanel.prefab"},
                         {"assets/scenes/Lobby.scene", "scene", "Lobby.scene"},
                         {"assets/spine/wheel.skel.bytes", "skeleton", "wheel.skel.bytes"},
                         {"assetbundlemanifest", "manifest", "manifest.json"},
                     },
                     {
                         {"lua/gamemain.lua.bytes", kScript, true},
                         {"keno_atlas.png", Png(4, 2, AtlasPixels())},
                         {"photo.jpg", Jpeg(8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 128))},
                         {"click.wav", Wav(2, 44100, 16, {1000, -1000, 32767, -32768, 0, 5})},
                         {"beep8.wav", Wav(1, 8000, 8, {128, 255, 0})},
                         {"silence.ogg", SilentVorbis(2, 22050, 9)},
                         {"KenoPanel.prefab", kTemplate, true},
                         {"Lobby.scene", kScene},
                         {"wheel.skel.bytes", kSkeleton},
                         {"manifest.json", kManifest},
                     });
    }

    /// A bundle of text assets "assets/<tag>/<name>.txt".
    std::string WriteTexts(const std::string& file, const std::vector<std::string>& names) {
        // The file argument is also the bundle name and the folder in the asset paths.
        // WriteTexts("mem", {"one"}) gives the asset assets/mem/one.txt, read from entry one.txt,
        // with the text "text of one".
        std::vector<IndexAsset> assets;
        std::vector<ZipEntry> entries;
        for (const auto& n : names) {
            assets.push_back({"assets/" + file + "/" + n + ".txt", "text", n + ".txt"});
            entries.push_back({n + ".txt", "text of " + n});
        }
        return Write(file, file, assets, entries);
    }
};

// ---- opening and loading ---------------------------------------------------------------

TEST_F(AssetBundleTest, LoadsEveryKindByFullPathOrShortNameIgnoringCase) {
    AssetBundle* b = AssetBundle::LoadFromFile(WriteEveryKind());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bundleName(), "ui/keno");

    // The check functions downcast with static_cast, so the kind in a row must be the class its
    // check expects. A wrong pair would be undefined behaviour, not a failed test.
    struct Case {
        std::string path;
        std::string shortName;
        AssetKind kind;
        std::function<void(Asset&)> check;
    };
    // Short names are spelled in another letter case than the path in most rows. Only the last
    // extension is dropped: gamemain.lua.bytes is found as gamemain.lua and wheel.skel.bytes as
    // wheel.skel, while the manifest's path has no extension and stays whole.
    const std::vector<Case> cases = {
        {"assets/luabytes/start/lua/gamemain.lua.bytes", "GAMEMAIN.lua", AssetKind::TextAsset,
         [](Asset& a) { EXPECT_EQ(static_cast<Engine::TextAsset&>(a).text(), kScript); }},
        {"assets/ui/keno/keno_atlas.png", "Keno_Atlas", AssetKind::Texture,
         [](Asset& a) {
             auto& t = static_cast<Engine::Texture2D&>(a);
             EXPECT_EQ(t.width(), 4);
             EXPECT_EQ(t.height(), 2);
             // The pixels come back in the order they were written, so neither the rows nor the
             // channels are swapped by decoding.
             EXPECT_EQ(t.pixels(), AtlasPixels());
         }},
        {"assets/ui/keno/keno_ball06.png", "keno_ball06", AssetKind::Sprite,
         [](Asset& a) {
             auto& s = static_cast<Engine::Sprite&>(a);
             ASSERT_NE(s.texture(), nullptr);
             // The sprite was loaded without asking for the atlas first; its texture is found
             // through the path in its index object.
             EXPECT_EQ(s.texture()->path(), "assets/ui/keno/keno_atlas.png");
             EXPECT_EQ(s.rect(), Engine::Rect(0, 0, 2, 2));
             EXPECT_EQ(s.pivot(), Engine::Vector2(0.5f, 0.25f));
         }},
        {"assets/ui/keno/keno_ball07.png", "KENO_BALL07", AssetKind::Sprite,
         [](Asset& a) { EXPECT_EQ(static_cast<Engine::Sprite&>(a).pivot(), Engine::Vector2(0.5f, 0.5f)); }},
        {"assets/ui/photo.jpg", "photo", AssetKind::Texture,
         [](Asset& a) {
             auto& t = static_cast<Engine::Texture2D&>(a);
             EXPECT_EQ(t.width(), 8);
             // The JPEG was written with three bytes a pixel, but the texture holds four: 8 * 8 *
             // 4 = 256 bytes, with alpha filled in as 255. JPEG is lossy, so the grey of 128 is
             // compared with a tolerance of 3.
             ASSERT_EQ(t.pixels().size(), 8u * 8 * 4);
             EXPECT_NEAR(t.pixels()[0], 128, 3);
             EXPECT_EQ(t.pixels()[3], 255);
         }},
        {"assets/sound/click.wav", "click", AssetKind::SoundClip,
         [](Asset& a) {
             auto& s = static_cast<Engine::SoundClip&>(a);
             EXPECT_EQ(s.channels(), 2);
             EXPECT_EQ(s.frequency(), 44100);
             // Samples are counted per channel: six values over two channels make 3, and the
             // length is 3 / 44100 s. The pcm() list keeps all six, with left and right
             // alternating.
             EXPECT_EQ(s.samples(), 3);
             EXPECT_EQ(s.pcm(), (std::vector<std::int16_t>{1000, -1000, 32767, -32768, 0, 5}));
             EXPECT_FLOAT_EQ(s.length(), 3.0f / 44100.0f);
         }},
        {"assets/sound/beep8.wav", "beep8", AssetKind::SoundClip,
         [](Asset& a) {
             // Eight-bit WAV samples are unsigned around 128. Each becomes (value - 128) * 256, so
             // 128 gives 0, 255 gives 32512 and 0 gives -32768, the lowest 16-bit value.
             EXPECT_EQ(static_cast<Engine::SoundClip&>(a).pcm(), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));
         }},
        {"assets/sound/silence.ogg", "Silence", AssetKind::SoundClip,
         [](Asset& a) {
             auto& s = static_cast<Engine::SoundClip&>(a);
             EXPECT_EQ(s.channels(), 2);
             EXPECT_EQ(s.frequency(), 22050);
             // Again per channel: 1024 samples here, and 2048 values in the interleaved pcm()
             // list.
             EXPECT_EQ(s.samples(), 8 * 128);
             EXPECT_EQ(s.pcm(), std::vector<std::int16_t>(8 * 128 * 2, 0));
         }},
        {"assets/prefabs/KenoPanel.prefab", "kenopanel", AssetKind::ObjectTemplate,
         [](Asset& a) { EXPECT_EQ(static_cast<Engine::ObjectTemplate&>(a).json(), kTemplate); }},
        {"assets/scenes/Lobby.scene", "lobby", AssetKind::Scene,
         [](Asset& a) { EXPECT_EQ(static_cast<Engine::SceneAsset&>(a).json(), kScene); }},
        {"assets/spine/wheel.skel.bytes", "wheel.skel", AssetKind::SkeletonData,
         [](Asset& a) { EXPECT_EQ(static_cast<Engine::SkeletonData&>(a).text(), kSkeleton); }},
        {"assetbundlemanifest", "AssetBundleManifest", AssetKind::BundleManifest,
         [](Asset& a) {
             auto& m = static_cast<Engine::BundleManifest&>(a);
             EXPECT_EQ(m.GetAllAssetBundles(), (std::vector<std::string>{"ui/keno", "ui/common"}));
             EXPECT_EQ(m.GetAllDependencies("ui/keno"), std::vector<std::string>{"ui/common"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string upper = c.path;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The first load goes by the upper-case path and the second by the short name; both must
        // give the same object. The asset still reports its path in the index's spelling, not the
        // one it was asked for.
        Asset* byPath = b->LoadAsset(upper, c.kind);
        ASSERT_NE(byPath, nullptr);
        EXPECT_EQ(b->LoadAsset(c.shortName, c.kind), byPath);
        EXPECT_EQ(byPath->kind(), c.kind);
        EXPECT_EQ(byPath->path(), c.path);
        EXPECT_EQ(byPath->name(), Engine::AssetNameFromPath(c.path));
        EXPECT_EQ(byPath->bundle(), b);
        EXPECT_TRUE(b->Contains(c.shortName));
        c.check(*byPath);
    }
    // Checked after the loop, so it covers the open and both loads of each row.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(AssetBundleTest, ListsNamesInIndexOrderAndKeepsOneObjectPerAsset) {
    // The names are in neither rising nor falling order, so a list that was sorted on the way
    // would not match.
    AssetBundle* b = AssetBundle::LoadFromFile(WriteTexts("lists", {"zeta", "alpha", "mid"}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetAllAssetNames(),
              (std::vector<std::string>{"assets/lists/zeta.txt", "assets/lists/alpha.txt", "assets/lists/mid.txt"}));
    auto* alpha = b->LoadAsset<Engine::TextAsset>("alpha");
    ASSERT_NE(alpha, nullptr);
    // Another asset is loaded in between, so the next lines show that alpha is kept per asset and
    // not just as the last one loaded.
    b->LoadAsset<Engine::TextAsset>("zeta");
    EXPECT_EQ(b->LoadAsset<Engine::TextAsset>("assets/lists/ALPHA.txt"), alpha);
    EXPECT_EQ(b->LoadAsset("alpha"), alpha);  // any kind
    // Unknown names and other kinds are simply not there: null, no log line.
    EXPECT_EQ(b->LoadAsset<Engine::Sprite>("alpha"), nullptr);
    EXPECT_EQ(b->LoadAsset<Engine::TextAsset>("omega"), nullptr);
    // Names are matched whole: a longer name that merely begins with a real one is not found.
    EXPECT_FALSE(b->Contains("alpha.txt.bak"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(AssetBundleTest, SpritesShareTheirAtlasTexture) {
    AssetBundle* b = AssetBundle::LoadFromFile(WriteEveryKind());
    ASSERT_NE(b, nullptr);
    // Loading either sprite brings the atlas in, and the later request for keno_atlas must return
    // that same texture, not a second decoded copy.
    auto* ball06 = b->LoadAsset<Engine::Sprite>("keno_ball06");
    auto* ball07 = b->LoadAsset<Engine::Sprite>("keno_ball07");
    ASSERT_TRUE(ball06 && ball07);
    EXPECT_EQ(ball06->texture(), ball07->texture());
    EXPECT_EQ(ball06->texture(), b->LoadAsset<Engine::Texture2D>("keno_atlas"));
    // The texture can go on its own; the sprites then read a null texture.
    Engine::DestroyImmediate(ball06->texture().Get());
    // Both sprites refer to one texture object, so destroying it through the first clears the
    // reference of the second as well. The sprites themselves stay usable.
    EXPECT_EQ(ball06->texture(), nullptr);
    EXPECT_EQ(ball07->texture(), nullptr);
}

TEST_F(AssetBundleTest, OpensAnArchiveHeldInMemory) {
    const std::string file = WriteTexts("mem", {"one"});
    const std::string bytes = TestSupport::Slurp(file);
    AssetBundle* a = AssetBundle::LoadFromMemory({bytes.begin(), bytes.end()}, "download");
    // The same bytes under the same label open twice, giving two bundles. The rule that a file is
    // open only once does not reach archives held in memory, which report an empty file path.
    AssetBundle* b = AssetBundle::LoadFromMemory({bytes.begin(), bytes.end()}, "download");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->LoadAsset<Engine::TextAsset>("one")->text(), "text of one");
    EXPECT_EQ(a->filePath(), "");
    EXPECT_EQ(AssetBundle::LoadFromMemory({'n', 'o'}, "download"), nullptr);
    // The label takes the place of the file path in the error text; two bundles having opened
    // under it does not matter.
    EXPECT_EQ(log.Count(LogLevel::Error, "'download': not a zip archive"), 1u);
}

// ---- the manifest ------------------------------------------------------------------------

TEST(BundleManifestTest, AllDependenciesAreDepthFirstInManifestOrderEachOnce) {
    // A row gives the manifest text, the bundle asked about and the full dependency list in order.
    // The label names the row in a failure.
    struct Case {
        const char* label;
        std::string json;
        std::string bundle;
        std::vector<std::string> expected;
    };
    // A dependency is listed when first reached, and its own dependencies follow before its next
    // sibling. In the diamond, a leads to b, then d, then c, whose d is already listed: b, d, c,
    // where a breadth-first walk would give b, c, d. The bundle asked about is left out even when
    // a cycle leads back to it. A dependency without an entry of its own is still listed, but an
    // unknown starting bundle gives an empty list.
    const std::vector<Case> cases = {
        {"chain", R"({"bundles": {"a": ["b"], "b": ["c"], "c": []}})", "a", {"b", "c"}},
        {"list order, not name order", R"({"bundles": {"a": ["z", "m"], "z": [], "m": []}})", "a", {"z", "m"}},
        {"diamond", R"({"bundles": {"a": ["b", "c"], "b": ["d"], "c": ["d"], "d": []}})", "a", {"b", "d", "c"}},
        {"deep first", R"({"bundles": {"a": ["b", "e"], "b": ["c"], "c": ["d"]}})", "a", {"b", "c", "d", "e"}},
        {"cycle", R"({"bundles": {"a": ["b"], "b": ["c"], "c": ["a"]}})", "a", {"b", "c"}},
        {"cycle from inside", R"({"bundles": {"a": ["b"], "b": ["c"], "c": ["a"]}})", "b", {"c", "a"}},
        {"self", R"({"bundles": {"a": ["a", "b"]}})", "a", {"b"}},
        {"dependency without an entry", R"({"bundles": {"a": ["x"]}})", "a", {"x"}},
        {"unknown bundle", R"({"bundles": {"a": ["b"]}})", "q", {}},
        {"no dependencies", R"({"bundles": {"a": []}})", "a", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        // Parse returns null on failure and puts the reason in error, which is printed if the
        // assertion fails.
        auto m = Engine::BundleManifest::Parse("assetbundlemanifest", c.json, error);
        ASSERT_NE(m, nullptr) << error;
        EXPECT_EQ(m->GetAllDependencies(c.bundle), c.expected);
    }
}

TEST(BundleManifestTest, KeepsTheWrittenOrderAndRefusesMalformedJson) {
    std::string error;
    auto m = Engine::BundleManifest::Parse("m", R"({"bundles": {"zz": ["b", "a"], "a": [], "b": ["a"]}})", error);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAllAssetBundles(), (std::vector<std::string>{"zz", "a", "b"}));
    // The direct list keeps the written order too, b before a. A bundle the manifest does not know
    // gives an empty list, not an error.
    EXPECT_EQ(m->GetDirectDependencies("zz"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(m->GetDirectDependencies("nope"), std::vector<std::string>{});

    // Each text comes with a part of the message it must produce. For cut-off JSON only the prefix
    // is checked, since the parser's own words follow it. A key given twice is refused, where many
    // JSON readers would silently keep one of the two.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"{\"bundles\": ", "manifest JSON: "},
        {"[]", "must be an object"},
        {R"({"bundle": {}})", "'bundles' must be an object"},
        {R"({"bundles": {"a": "b"}})", "dependencies of 'a' must be an array of strings"},
        {R"({"bundles": {"a": [1]}})", "dependencies of 'a' must be an array of strings"},
        {R"({"bundles": {"a": [], "a": []}})", "bundle 'a' is listed twice"},
    };
    for (const auto& [json, problem] : bad) {
        SCOPED_TRACE(json);
        // Cleared so that a message from the previous row cannot satisfy this one.
        error.clear();
        EXPECT_EQ(Engine::BundleManifest::Parse("m", json, error), nullptr);
        EXPECT_NE(error.find(problem), std::string::npos) << error;
    }
}

// ---- failures ----------------------------------------------------------------------------

TEST_F(AssetBundleTest, AFileThatIsNoGoodBundleFailsWithOneErrorNamingIt) {
    // The make function receives the path and puts the file there, or does nothing for the missing
    // file. The problem is the text expected right after the quoted path in the error.
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        std::string problem;
    };
    // The entries are captured by value because the returned function runs later, in the loop,
    // when the argument is gone.
    const auto zipWith = [](std::vector<ZipEntry> entries) {
        return [entries](const std::filesystem::path& p) { WriteZip(p, entries); };
    };
    // The archive also holds a.txt, so rows naming that entry fail because of the index, not
    // because the data is absent.
    const auto index = [&](const std::string& json) { return zipWith({{"bundle.json", json}, {"a.txt", "a"}}); };
    const std::vector<Case> cases = {
        {"text file", [](const auto& p) { TestSupport::Put(p, "just some text, no archive"); }, "not a zip archive"},
        {"empty file", [](const auto& p) { TestSupport::Put(p, ""); }, "not a zip archive"},
        {"missing file", [](const auto&) {}, "file not found"},
        {"no index", zipWith({{"a.txt", "a"}}), "missing bundle.json"},
        {"bad JSON", index("{\"name\": \"x\", "), "bundle.json: "},
        {"index not an object", index("[]"), "bundle.json: must be an object"},
        {"no name", index(R"({"assets": []})"), "bundle.json: 'name' must be a non-empty string"},
        {"assets not a list", index(R"({"name": "x", "assets": {}})"), "bundle.json: 'assets' must be an array"},
        {"asset not an object", index(R"({"name": "x", "assets": [3]})"), "bundle.json: asset 0 must be an object"},
        {"path not a string", index(R"({"name": "x", "assets": [{"path": 1, "kind": "text", "entry": "a.txt"}]})"),
         "bundle.json: asset 0: 'path' must be a non-empty string"},
        {"unknown kind", index(R"({"name": "x", "assets": [{"path": "a", "kind": "movie", "entry": "a.txt"}]})"),
         "bundle.json: asset 'a': unknown kind 'movie'"},
        {"no entry", index(R"({"name": "x", "assets": [{"path": "a", "kind": "text"}]})"), "bundle.json: asset 'a': 'entry' must be"},
        {"entry missing", index(IndexJson("x", {{"assets/b.txt", "text", "data/b.txt"}})),
         "entry 'data/b.txt' named by asset 'assets/b.txt' is missing"},
        {"same path twice", index(IndexJson("x", {{"assets/a.txt", "text", "a.txt"}, {"ASSETS/A.txt", "text", "a.txt"}})),
         "bundle.json: asset 'ASSETS/A.txt' is listed twice"},
        {"sprite without rect", index(IndexJson("x", {{"s", "sprite", "a.txt", R"(, "texture": "t", "rect": [1, 2])"}})),
         "bundle.json: asset 's': 'rect' must be an array of 4 numbers"},
        {"sprite with bad pivot",
         index(IndexJson("x", {{"s", "sprite", "a.txt", R"(, "texture": "t", "rect": [0, 0, 1, 1], "pivot": "c")"}})),
         "bundle.json: asset 's': 'pivot' must be an array of 2 numbers"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row has a file name of its own, bad0, bad1 and so on, so nothing left by an earlier
        // row can change the result.
        const std::filesystem::path file = dir.path() / ("bad" + std::to_string(n++));
        c.make(file);
        // The log is emptied after the file is made, so the counts below cover just this open.
        log.Sink().Clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(file.string()), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        // The count above limits the open to one error in all; this one requires that error to
        // name the file and the reason.
        EXPECT_EQ(log.Count(LogLevel::Error, "'" + file.string() + "': " + c.problem), 1u);
    }
    // A refused file leaves no half-open bundle registered.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, ADamagedAssetFailsOnlyItsOwnLoad) {
    std::string hugePng = Png(1, 1, {1, 2, 3, 4});
    // In a PNG the width is the four big-endian bytes at offset 16, after the 8-byte signature,
    // the chunk length and "IHDR"; the height follows at 20. The explicit length of 4 is needed
    // because the bytes begin with NULs. The header's checksum is left stale, yet the expected
    // error is about the size.
    for (int i : {16, 20}) hugePng.replace(static_cast<std::size_t>(i), 4, std::string("\0\0\x4E\x20", 4));  // 20000
    std::string implausiblePng = Png(1, 1, {1, 2, 3, 4});
    for (int i : {16, 20}) implausiblePng.replace(static_cast<std::size_t>(i), 4, std::string("\0\0\x3E\x80", 4));  // 16000
    std::string longChunk = Png(4, 2, AtlasPixels());
    // A chunk's length field is the four bytes before its type name, hence the step back from
    // "IDAT".
    longChunk.replace(longChunk.find("IDAT") - 4, 4, std::string("\x40\0\0\0", 4));  // 1 GiB of IDAT, said a few bytes
    std::string badHuffman = Jpeg(8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 128));
    // The sixteen code counts of a JPEG Huffman table start 5 bytes after its marker begins: two
    // for the marker, two for the segment length and one for the table's class and number. One
    // table can hold at most 256 symbols.
    badHuffman.replace(badHuffman.find("\xFF\xC4") + 5, 16, std::string(16, '\xFF'));  // 4080 symbols in one table
    std::string ogg = SilentVorbis(1, 8000, 3);
    std::string hugeComment = ogg;
    // The comment header starts with a type byte and "vorbis", 7 bytes, then a little-endian
    // vendor length. It becomes 0x7FFFFFF0, nearly 2 GiB, far more than the stream holds.
    hugeComment.replace(hugeComment.find("\x03vorbis") + 7, 4, "\xF0\xFF\xFF\x7F");
    std::string threeChannelsWav = Wav(1, 8000, 16, {1, 2});
    // The channel count lies 10 bytes after the start of "fmt ": four for the name, four for the
    // chunk size, two for the format code. Three 16-bit channels need 6 bytes a frame, but the
    // header still gives the 2 written for mono.
    threeChannelsWav.replace(threeChannelsWav.find("fmt ") + 10, 2, std::string("\x03\0", 2));

    // The name is both the short name to load and the base of the entry name. Empty bytes mean
    // that the row adds no entry of its own and points at the good atlas.
    struct Case {
        std::string name;
        std::string kind;
        std::string bytes;
        std::string problem;
        // Raw JSON added to the asset's index object, as the sprites need; it starts with a comma.
        std::string extra = "";
    };
    // Cutting the WAV at 36 bytes keeps the 12-byte RIFF header and the 24-byte format chunk and
    // drops the data chunk. The outside sprite ends at x = 3 + 2 = 5, beyond the atlas width of 4.
    // The sprite whose texture is bad_png must pass on the texture's own reason.
    const std::vector<Case> cases = {
        {"bad_png", "texture", "\x89PNG\r\n\x1a\n garbage", "damaged image"},
        {"huge_png", "texture", hugePng, "image too large (20000x20000)"},
        {"implausible_png", "texture", implausiblePng, "image too large (16000x16000)"},
        {"gif", "texture", "GIF89a......", "not a PNG or JPEG image"},
        {"long_chunk_png", "texture", longChunk, "damaged image (PNG chunk runs past the file)"},
        {"bad_huffman_jpeg", "texture", badHuffman, "damaged image (bad JPEG Huffman table)"},
        {"bad_ogg", "sound", "OggS and then nothing", "damaged Ogg stream"},
        {"huge_comment_ogg", "sound", hugeComment, "damaged Vorbis stream (comment header)"},
        {"wav24", "sound", Wav(1, 8000, 24, {}), "unsupported WAV format (24-bit)"},
        {"wav_no_data", "sound", Wav(1, 8000, 16, {}).substr(0, 36), "damaged WAV file (no data chunk)"},
        {"wav_bad_align", "sound", threeChannelsWav, "damaged WAV file (bad format chunk)"},
        {"not_sound", "sound", "ID3 mp3 data", "not a WAV or OGG file"},
        {"bad_manifest", "manifest", R"({"bundles": [})", "manifest JSON: "},
        {"outside", "sprite", "", "rect [3, 0, 2, 2] lies outside its texture (4x2)",
         R"(, "texture": "keno_atlas", "rect": [3, 0, 2, 2])"},
        {"no_texture", "sprite", "", "its texture 'nothing' is not a texture of this bundle",
         R"(, "texture": "nothing", "rect": [0, 0, 1, 1])"},
        {"broken_texture", "sprite", "", "its texture 'bad_png' cannot be loaded: damaged image",
         R"(, "texture": "bad_png", "rect": [0, 0, 1, 1])"},
        {"crc", "text", "CRC-PAYLOAD-0123456789", "entry 'crc.bin' is damaged (CRC error)"},
        // Damage near the end of a large stored entry is found too.
        {"late_crc", "text", std::string(9u << 20, 'x') + "LATE-DAMAGE", "entry 'late_crc.bin' is damaged (CRC error)"},
    };
    std::string bigText;
    // Numbered lines up to at least 9 MiB make each stretch of the text different, so a block
    // lost, repeated or moved while reading would show in the comparison at the end.
    for (int line = 0; bigText.size() < (9u << 20); ++line) bigText += "line " + std::to_string(line) + "\n";
    std::vector<IndexAsset> assets = {{"assets/good.txt", "text", "good.bin"},
                                      {"assets/big.txt", "text", "big.bin"},
                                      {"assets/keno_atlas.png", "texture", "keno_atlas.bin"}};
    std::vector<ZipEntry> entries = {
        {"good.bin", "fine"}, {"big.bin", bigText}, {"keno_atlas.bin", Png(4, 2, AtlasPixels())}};
    for (const auto& c : cases) {
        // The sprite rows thus share an intact image, so their errors come from the rectangle or
        // the texture name.
        const std::string entry = c.bytes.empty() ? "keno_atlas.bin" : c.name + ".bin";
        assets.push_back({"assets/damaged/" + c.name + ".dat", c.kind, entry, c.extra});
        if (!c.bytes.empty()) entries.push_back({entry, c.bytes});
    }
    const std::string file = Write("damaged", "damaged", assets, entries);
    {  // Damage the stored bytes of one entry behind the archive's back.
        std::string raw = TestSupport::Slurp(file);
        // The marker can be found in the raw file because the entry is stored as it is. One byte
        // changes in place, so sizes and offsets still hold and only the recorded CRC disagrees.
        // The markers must occur nowhere earlier in the archive.
        raw[raw.find("CRC-PAYLOAD")] = 'X';
        raw[raw.find("LATE-DAMAGE")] = 'X';
        // Written back before the bundle is opened, so the change is there from the first read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << raw;
    }

    AssetBundle* b = AssetBundle::LoadFromFile(file);
    // The bundle opens despite its damaged entries: their contents are judged when an asset is
    // loaded.
    ASSERT_NE(b, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Sink().Clear();
        // The kind is dereferenced without a check, so each row must use a kind name the engine
        // knows. The bad_png texture has already failed once when the sprite that uses it is
        // loaded, and its reason must be reported again.
        EXPECT_EQ(b->LoadAsset(c.name, *Engine::ParseAssetKind(c.kind)), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "AssetBundle 'damaged': cannot load asset 'assets/damaged/" + c.name +
                                                 ".dat': " + c.problem),
                  1u)
            << (log.Sink().Entries().empty() ? "" : log.Sink().Entries().back().message);
    }
    // After all these failures the intact assets of the same bundle still load.
    ASSERT_NE(b->LoadAsset<Engine::TextAsset>("good"), nullptr);
    EXPECT_EQ(b->LoadAsset<Engine::TextAsset>("good")->text(), "fine");
    ASSERT_NE(b->LoadAsset<Engine::TextAsset>("big"), nullptr);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 9 MiB.
    EXPECT_TRUE(b->LoadAsset<Engine::TextAsset>("big")->text() == bigText);
}

// ---- asynchronous open ---------------------------------------------------------------------

TEST_F(AssetBundleTest, OpensAsynchronouslyWhileFramesRun) {
    const std::string file = WriteEveryKind();
    auto req = AssetBundle::LoadFromFileAsync(file);
    ASSERT_NE(req, nullptr);
    std::vector<float> progress;
    ASSERT_TRUE(TestSupport::StepUntil([&] { return req->IsDone(); }, [&] {
        // Recorded before each frame. The list may be empty if the worker is done at the first
        // look, so the checks below ask for no minimum count.
        progress.push_back(req->progress());
        runtime.Step(0.016f);
    }));
    EXPECT_EQ(req->progress(), 1.0f);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.0f);
        EXPECT_LE(progress[i], 1.0f);
        if (i > 0) {
            // Progress may stand still between frames but must not go back.
            EXPECT_GE(progress[i], progress[i - 1]);
        }
    }
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());  // made when taken

    AssetBundle* b = req->assetBundle();
    ASSERT_NE(b, nullptr);
    // Taking the bundle a second time returns the same one and does not open it again.
    EXPECT_EQ(req->assetBundle(), b);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{b});
    ASSERT_NE(b->LoadAsset<Engine::Sprite>("keno_ball06"), nullptr);
    EXPECT_EQ(b->filePath(), file);
}

TEST_F(AssetBundleTest, AFailedAsynchronousOpenReadsDoneWithNoBundle) {
    const std::string file = dir("not-a-bundle");
    TestSupport::Put(file, "nope");
    auto req = AssetBundle::LoadFromFileAsync(file);
    auto early = AssetBundle::LoadFromFileAsync(dir("missing"));
    EXPECT_EQ(early->assetBundle(), nullptr);  // taking it early waits for the worker
    ASSERT_TRUE(TestSupport::StepUntil([&] { return req->IsDone(); }, [&] { runtime.Step(0.016f); }));
    EXPECT_EQ(req->assetBundle(), nullptr);
    // One error for each of the two requests; waiting on one or polling the other must not report
    // it twice.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error, "'" + file + "': not a zip archive"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "missing': file not found"), 1u);
}

TEST_F(AssetBundleTest, TheRuntimeGoingAwayEndsPendingRequests) {
    const std::string file = WriteTexts("late", {"a"});
    // Declared outside the block so that the request outlives the runtime it was started under.
    std::shared_ptr<Engine::AssetBundleCreateRequest> req;
    {
        Engine::Runtime inner;
        req = AssetBundle::LoadFromFileAsync(file);
    }
    // No frame has run since the request was made. The end of its runtime completes it, so code
    // polling IsDone does not wait for ever, and no bundle comes out.
    EXPECT_TRUE(req->IsDone());
    EXPECT_EQ(req->assetBundle(), nullptr);
}

// ---- unloading and ownership -----------------------------------------------------------------

TEST_F(AssetBundleTest, UnloadWithObjectsFreesEverythingLoadedFromTheBundle) {
    const std::string file = WriteEveryKind();
    AssetBundle* b = AssetBundle::LoadFromFile(file);
    ASSERT_NE(b, nullptr);
    Ref<AssetBundle> bundle(b);
    Ref<Engine::Sprite> sprite = b->LoadAsset<Engine::Sprite>("keno_ball06");
    Ref<Engine::TextAsset> text = b->LoadAsset<Engine::TextAsset>("gamemain.lua");
    // The atlas was never asked for by name; it came in with the sprite and must be freed with the
    // rest.
    Ref<Engine::Texture2D> atlas = sprite->texture();
    b->Unload(true);
    EXPECT_EQ(bundle, nullptr);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(atlas, nullptr);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // Nothing is left behind as an asset without a bundle.
    EXPECT_EQ(runtime.bundles().looseAssetCount(), 0u);
    EXPECT_NE(AssetBundle::LoadFromFile(file), nullptr);  // the file may be opened again
}

TEST_F(AssetBundleTest, UnloadWithoutObjectsLeavesLoadedAssetsAlive) {
    const std::string file = WriteEveryKind();
    AssetBundle* b = AssetBundle::LoadFromFile(file);
    ASSERT_NE(b, nullptr);
    Ref<AssetBundle> bundle(b);
    Ref<Engine::Sprite> sprite = b->LoadAsset<Engine::Sprite>("keno_ball06");
    Ref<Engine::TextAsset> text = b->LoadAsset<Engine::TextAsset>("gamemain.lua");
    b->Unload(false);
    EXPECT_EQ(bundle, nullptr);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(text, nullptr);
    // The surviving assets lose their link to the closed bundle but keep their data, and the
    // sprite keeps its texture.
    EXPECT_EQ(sprite->bundle(), nullptr);
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(text->text(), kScript);
    // Two assets were asked for, but the sprite brought its atlas along.
    EXPECT_EQ(runtime.bundles().looseAssetCount(), 3u);  // sprite, its texture, text

    // Reopened, the bundle decodes afresh; the orphans are separate objects.
    AssetBundle* again = AssetBundle::LoadFromFile(file);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->LoadAsset<Engine::TextAsset>("gamemain.lua"), text.Get());
    // An orphan is freed by Destroy like any asset.
    Engine::Destroy(text.Get());
    runtime.Step(0.016f);
    EXPECT_EQ(text, nullptr);
    // Three loose assets less the destroyed text leave the sprite and its texture; the newly
    // opened bundle's own text is not counted.
    EXPECT_EQ(runtime.bundles().looseAssetCount(), 2u);
}

TEST_F(AssetBundleTest, UnloadAllAssetBundlesClosesEveryBundle) {
    // The second pass writes and opens the same two files again, which works only if the first
    // pass really closed them.
    for (bool withObjects : {true, false}) {
        SCOPED_TRACE(withObjects);
        AssetBundle* a = AssetBundle::LoadFromFile(WriteTexts("first", {"x"}));
        AssetBundle* b = AssetBundle::LoadFromFile(WriteTexts("second", {"y"}));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), (std::vector<AssetBundle*>{a, b}));
        Ref<AssetBundle> ra(a), rb(b);
        Ref<Engine::TextAsset> x = a->LoadAsset<Engine::TextAsset>("x");
        AssetBundle::UnloadAllAssetBundles(withObjects);
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_EQ(ra, nullptr);
        EXPECT_EQ(rb, nullptr);
        // The text is gone exactly when the objects were to be unloaded too; in the other pass it
        // outlives its bundle.
        EXPECT_EQ(x == nullptr, withObjects);
    }
}

TEST_F(AssetBundleTest, AFileIsOpenAtMostOnceAtATime) {
    const std::string file = WriteTexts("once", {"a"});
    // The whole message is compared, path included, since the counts below tell apart refusals
    // that quote this path from one that quotes another spelling.
    const std::string refused = "The AssetBundle '" + file +
                                "' can't be loaded because another AssetBundle with the same files is already loaded.";
    AssetBundle* b = AssetBundle::LoadFromFile(file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile(file), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, refused), 1u);
    EXPECT_EQ(AssetBundle::LoadFromFile(dir("./once/../once")), nullptr);  // the same file, spelled otherwise
    auto req = AssetBundle::LoadFromFileAsync(file);
    // No frame is run before this check: a file already open is refused when the request is made.
    EXPECT_TRUE(req->IsDone());
    EXPECT_EQ(req->assetBundle(), nullptr);
    // Three refusals so far: the plain second open, the other spelling and the asynchronous one.
    EXPECT_EQ(log.Count(LogLevel::Error, "with the same files is already loaded"), 3u);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // An open that finishes after the file was opened another way is refused when taken.
    b->Unload(true);
    // Nothing is open at this point, so the request is accepted. The synchronous open then takes
    // the file first, and the clash shows when the pending bundle is taken.
    auto pending = AssetBundle::LoadFromFileAsync(file);
    AssetBundle* sync = AssetBundle::LoadFromFile(file);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(pending->assetBundle(), nullptr);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{sync});
    // The plain second open, the asynchronous one and the pending one quote this path. The fourth
    // refusal, for the other spelling, does not count here because it quotes the path as it was
    // given.
    EXPECT_EQ(log.Count(LogLevel::Error, refused), 3u);
}

TEST_F(AssetBundleTest, DestroyFreesAnAssetThroughItsBundle) {
    AssetBundle* b = AssetBundle::LoadFromFile(WriteTexts("destroy", {"a", "b"}));
    ASSERT_NE(b, nullptr);
    Ref<Engine::TextAsset> a = b->LoadAsset<Engine::TextAsset>("a");
    Ref<Engine::TextAsset> other = b->LoadAsset<Engine::TextAsset>("b");
    Engine::Destroy(a.Get());
    EXPECT_NE(a, nullptr);  // at the end of the frame
    runtime.Step(0.016f);
    EXPECT_EQ(a, nullptr);
    EXPECT_NE(other, nullptr);
    // The bundle is still open, so the destroyed asset can be loaded anew from its entry.
    Engine::TextAsset* reloaded = b->LoadAsset<Engine::TextAsset>("a");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->text(), "text of a");

    // Destroying the bundle itself closes it and keeps what was loaded.
    Ref<AssetBundle> bundle(b);
    // Has the effect of Unload(false): the handle to the bundle reads null, while the other text
    // lives on without a bundle.
    Engine::DestroyImmediate(b);
    EXPECT_EQ(bundle, nullptr);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(other->bundle(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// ---- scripts' view ---------------------------------------------------------------------------

TEST_F(AssetBundleTest, ScriptsReachBundlesAndAssetsThroughTheRegistry) {
    Engine::Registry& r = Engine::Registry::Instance();
    // Done before the lookups below, which would find no types to return if nothing had registered
    // them.
    Engine::RegisterAssetTypes(r);
    const Engine::TypeInfo* bundleType = r.FindByScriptPath("Host.Engine.AssetBundle");
    const Engine::TypeInfo* textType = r.FindByScriptPath("Host.Engine.TextAsset");
    ASSERT_TRUE(bundleType && textType);
    EXPECT_TRUE(textType->IsA(*r.FindByScriptPath("Host.Engine.Asset")));

    const std::string file = WriteTexts("scripted", {"hello"});
    // A static method is called with an empty value as its object. The result wraps the opened
    // bundle, which the next call then uses as its object.
    const Engine::Value opened = bundleType->FindStaticMethod("LoadFromFile")->Call({}, std::vector<Engine::Value>{file});
    ASSERT_NE(opened.ObjectOrNull(), nullptr);
    const Engine::Value asset =
        bundleType->FindMethod("LoadAsset")->Call(opened, std::vector<Engine::Value>{Engine::Value("HELLO")});
    ASSERT_NE(asset.ObjectOrNull(), nullptr);
    // The text is read through the property's getter, so the path from name to content uses no C++
    // asset type.
    EXPECT_EQ(textType->FindProperty("text")->Get(asset).AsString(), "text of hello");
}

}  // namespace
// The comparison inside runs only when TZ has the value it names. With a zone set by the user, the
// test just checks that TZ exists.
TEST(BundleZone, TheSystemZoneIsNamedWhenTheEnvironmentNamesNone) {
    // Set while the process starts (the bundle code's static set-up): libzip's per-entry
    // mktime then reads the zone file once instead of once per entry.
    ASSERT_NE(std::getenv("TZ"), nullptr);
    if (std::string(std::getenv("TZ")) == ":/etc/localtime") {
        // The same zone as with TZ unset: a fixed moment reads the same both ways.
        std::tm moment{};
        // The tm fields count years from 1900 and months from 0, so 6 is July, when many zones
        // keep summer time and a wrong zone is more likely to show.
        moment.tm_year = 126;
        moment.tm_mon = 6;
        moment.tm_mday = 1;
        moment.tm_hour = 12;
        // A negative value lets mktime work out from the zone whether summer time applies.
        moment.tm_isdst = -1;
        // The copy is made first because mktime adjusts its argument and fills in the summer-time
        // flag; the second call must start from the same fields.
        std::tm copy = moment;
        const std::time_t named = std::mktime(&moment);
        unsetenv("TZ");
        // Makes the C library take up the changed TZ before the second conversion.
        tzset();
        const std::time_t unset = std::mktime(&copy);
        // Put back before the comparison, so tests that run later in this process see the
        // environment they started with.
        setenv("TZ", ":/etc/localtime", 1);
        tzset();
        EXPECT_EQ(named, unset);
    }
}

}  // namespace EngineTest
