// The resources facade: fetches with and without the cache, the asynchronous fallback,
// requester releases, scenes from bundles, and its small services.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "resources/ImageLoader.h"

namespace ResourcesTest {
namespace {

using Engine::LogLevel;
using Orvane::ResCatch;
using Strings = std::vector<std::string>;
using RM = Orvane::ResourcesManager;

// Logged when a bundle is asked for before Initialize. The test wants it at least once, not an
// exact number of times.
constexpr const char* kManagerMissingManifest = "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";

/// What one callback saw.
struct Delivery {
    // Not owned, and null when the fetch delivered nothing. It dangles once the bundle is
    // unloaded, so it may then no longer be dereferenced.
    Engine::Object* asset = nullptr;
    std::string name;
};

// Tests write a bundle file, usually call Initialize, and then fetch. Initialize decides the path:
// with it a fetch can open the bundle and answer within the call, without it the fetch falls back
// to a task that needs frames. Two lists of names are kept apart: the holders of a cache entry,
// and the requesters of a bundle, read through Requesters.
struct ResourcesManagerTest : FacadeTest {
    /// A sprite callback that appends what it receives to `out`.
    static RM::SpriteCallback Into(std::vector<Delivery>& out) {
        return [&out](Engine::Sprite* sprite, const std::string& name) { out.push_back({sprite, name}); };
    }
    /// The cache as (bundle, asset, holders) rows.
    std::vector<std::tuple<std::string, std::string, Strings>> Cache() const {
        // Copies the rows in list order, so a comparison also checks order and duplicates. The
        // cached object is left out and is checked through `res` where it matters.
        std::vector<std::tuple<std::string, std::string, Strings>> rows;
        for (const auto& entry : rm->list) rows.emplace_back(entry->bundleName, entry->assetName, entry->holders);
        return rows;
    }
};

/// One fetch with a callback, seen through the asset it delivers.
struct FetchCase {
    // Names the case in failure messages through SCOPED_TRACE.
    const char* label;
    const char* asset;
    Engine::AssetKind kind;
    // Whether the asynchronous fallback leaves an entry in the facade's list. It does for sprites,
    // textures and sounds, and does not for templates and texts.
    bool cached;
    // Hides the differing callback types behind one signature, so a single loop can drive all five
    // fetches.
    std::function<void(RM&, const std::string& asset, std::vector<Delivery>& out, const std::string& requester)> fetch;
};

// T occurs only in the return type and cannot be deduced, so callers have to name it. The asset is
// stored as a plain Engine::Object, and AssetKindOf recovers its kind later.
template <class T>
std::function<void(T*, const std::string&)> Collect(std::vector<Delivery>& out) {
    return [&out](T* asset, const std::string& name) { out.push_back({asset, name}); };
}

const std::vector<FetchCase>& FetchCases() {
    // Built on first use and then shared; callers get a reference to the same list.
    static const std::vector<FetchCase> cases{
        {"GetSpriteSync", "icon", Engine::AssetKind::Sprite, true,
         [](RM& rm, const std::string& a, std::vector<Delivery>& out, const std::string& r) {
             rm.GetSpriteSync("ui", a, Collect<Engine::Sprite>(out), r);
         }},
        {"GetRawImageSync", "atlas", Engine::AssetKind::Texture, true,
         [](RM& rm, const std::string& a, std::vector<Delivery>& out, const std::string& r) {
             rm.GetRawImageSync("ui", a, Collect<Engine::Texture2D>(out), r);
         }},
        {"GetSoundSync", "click", Engine::AssetKind::SoundClip, true,
         [](RM& rm, const std::string& a, std::vector<Delivery>& out, const std::string& r) {
             rm.GetSoundSync("ui", a, Collect<Engine::SoundClip>(out), r);
         }},
        {"GetGameObjectSync", "panel", Engine::AssetKind::ObjectTemplate, false,
         [](RM& rm, const std::string& a, std::vector<Delivery>& out, const std::string& r) {
             rm.GetGameObjectSync("ui", a, Collect<Engine::ObjectTemplate>(out), r);
         }},
        {"GetTextSync", "note", Engine::AssetKind::TextAsset, false,
         [](RM& rm, const std::string& a, std::vector<Delivery>& out, const std::string& r) {
             rm.GetTextSync("ui", a, Collect<Engine::TextAsset>(out), r);
         }},
    };
    return cases;
}

// Throws on null as well, since dynamic_cast of a null pointer gives null. A missing asset thus
// fails the test instead of passing as some kind.
Engine::AssetKind AssetKindOf(Engine::Object* object) {
    auto* asset = dynamic_cast<Engine::Asset*>(object);
    if (asset == nullptr) throw std::runtime_error("not an asset");
    return asset->kind();
}

// The direct path: with the bundle openable, each callback has run by the time the call returns,
// and no frame is stepped in the whole test.
TEST_F(ResourcesManagerTest, EveryFetchAnswersBeforeReturningWhenTheBundleOpens) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    for (const FetchCase& c : FetchCases()) {
        SCOPED_TRACE(c.label);
        std::vector<Delivery> seen;
        c.fetch(*rm, c.asset, seen, "R1");
        ASSERT_EQ(seen.size(), 1u) << "called back before returning";
        ASSERT_NE(seen[0].asset, nullptr);
        EXPECT_EQ(AssetKindOf(seen[0].asset), c.kind);
        EXPECT_EQ(seen[0].name, c.asset);
        c.fetch(*rm, c.asset, seen, "R2");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].asset, seen[0].asset) << "the same object from the bundle";
    }
    EXPECT_TRUE(rm->list.empty()) << "the synchronous path makes no cache entry";
    // Each requester made five fetches but is listed once.
    EXPECT_EQ(Requesters("ui"), (Strings{"R1", "R2"}));
}

// These calls return the asset itself. A missing asset or bundle gives null at once, with no task
// started and no callback to wait for.
TEST_F(ResourcesManagerTest, DirectFetchesAreTheBundleManagersGetAsset) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    EXPECT_EQ(rm->GetSprite("ui", "icon", "R1")->name(), "icon");
    EXPECT_EQ(rm->GetRawImageSync("ui", "atlas", "R2")->width(), 4);
    EXPECT_EQ(rm->GetText("ui", "note", "R1")->text(), "hello");
    EXPECT_NE(rm->GetGameObject("ui", "panel", "R1"), nullptr);
    EXPECT_NE(rm->GetSound("ui", "click", "R3"), nullptr);
    EXPECT_EQ(rm->GetSprite("ui", "nothing", "R1"), nullptr);
    EXPECT_EQ(rm->GetSound("missing", "click", "R1"), nullptr);
    EXPECT_TRUE(rm->list.empty());
    // In order of first use, each name once. R2 came from the texture and R3 from the sound.
    EXPECT_EQ(Requesters("ui"), (Strings{"R1", "R2", "R3"}));
}

// Follows one cache entry through its life: filled by the task, shared by a second requester,
// emptied when the bundle is unloaded, and loaded anew. Initialize is not called, which is what
// forces the first fetch onto the task.
TEST_F(ResourcesManagerTest, BeforeInitializeTheTaskLoadsTheBundleAndTheCacheAnswersLaterRequesters) {
    WriteAssetBundle("ui");
    std::vector<Delivery> first;
    rm->GetSpriteSync("ui", "icon", Into(first), "R1");
    EXPECT_TRUE(first.empty()) << "the bundle request has not completed yet";
    EXPECT_GE(log.Count(LogLevel::Error, kManagerMissingManifest), 1u);

    ASSERT_TRUE(StepUntil([&] { return !first.empty(); }));
    // A second call of the callback would show in these frames.
    runtime.StepFrames(3, 0.016f);
    ASSERT_EQ(first.size(), 1u) << "exactly one call";
    Engine::Object* sprite = first[0].asset;
    ASSERT_NE(dynamic_cast<Engine::Sprite*>(sprite), nullptr);
    EXPECT_EQ(first[0].name, "icon");
    using Row = std::tuple<std::string, std::string, Strings>;
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "icon", {"R1"}}}));
    EXPECT_EQ(rm->list[0]->res.Get(), sprite);
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});

    // R2 is answered from the entry at once and recorded there only.
    std::vector<Delivery> second;
    // No frame is stepped before the check, so the answer can come only from the cache.
    rm->GetSpriteSync("ui", "icon", Into(second), "R2");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].asset, sprite);
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "icon", {"R1", "R2"}}}));
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});

    // Releasing R1 unloads the bundle (only R1 held it); the entry stays, held by R2, with
    // its sprite destroyed.
    rm->ReleaseRequester("R1");
    // Holders of a cache entry do not keep its bundle loaded. R2 was never a requester of the
    // bundle, so R1's release unloads it although R2 still uses the sprite.
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "icon", {"R2"}}}));
    EXPECT_EQ(rm->list[0]->res.Get(), nullptr);
    EXPECT_EQ(Requesters("ui"), Strings{"<none>"});

    // R2's next fetch finds the destroyed object and loads through the manager again.
    std::vector<Delivery> third;
    rm->GetSpriteSync("ui", "icon", Into(third), "R2");
    ASSERT_TRUE(StepUntil([&] { return !third.empty(); }));
    ASSERT_NE(dynamic_cast<Engine::Sprite*>(third[0].asset), nullptr);
    // The reload appends a second row for the same asset instead of refilling the first, so the
    // new sprite is found at index 1.
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "icon", {"R2"}}, {"ui", "icon", {"R2"}}}));
    EXPECT_EQ(rm->list[1]->res.Get(), third[0].asset);
    EXPECT_EQ(Requesters("ui"), Strings{"R2"});
}

TEST_F(ResourcesManagerTest, TheTaskFindsItsBundleRegisteredWithoutThePumpHavingRun) {
    // No pump at all: the task itself registers the finished load.
    Engine::DestroyImmediate(Engine::SceneObject::Find("Pump"));
    WriteAssetBundle("ui");
    std::vector<Delivery> seen;
    rm->GetSoundSync("ui", "click", Collect<Engine::SoundClip>(seen), "R1");
    // With Pump destroyed no component calls AssetBundleMgr::Update any more, so the load can
    // finish only if the task itself takes it over.
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    EXPECT_NE(seen[0].asset, nullptr);
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});
    ASSERT_EQ(rm->list.size(), 1u);
    EXPECT_EQ(rm->list[0]->res.Get(), seen[0].asset);
}

// Here the bundle opens but the asset is not in it. The direct path finds nothing, the fallback
// runs as well, and the callback must still come exactly once, with null.
TEST_F(ResourcesManagerTest, AMissingAssetIsDeliveredOnceAsNoneAndCachedKindsGetAnEmptyEntry) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    for (const FetchCase& c : FetchCases()) {
        SCOPED_TRACE(c.label);
        // The list belongs to the facade and outlives a loop pass; without this, entries of
        // earlier kinds would spoil the count of 1 below.
        rm->list.clear();
        std::vector<Delivery> seen;
        c.fetch(*rm, "nothing", seen, "R1");
        // The asynchronous step finds the bundle registered and completes at once.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].asset, nullptr);
        EXPECT_EQ(seen[0].name, "nothing");
        runtime.StepFrames(2, 0.016f);
        EXPECT_EQ(seen.size(), 1u);
        if (c.cached) {
            ASSERT_EQ(rm->list.size(), 1u);
            EXPECT_EQ(rm->list[0]->assetName, "nothing");
            // The empty result is recorded with its holder, so the entry takes part in
            // ReleaseRequester like any other.
            EXPECT_EQ(rm->list[0]->res.Get(), nullptr);
            EXPECT_EQ(rm->list[0]->holders, Strings{"R1"});
        } else {
            EXPECT_TRUE(rm->list.empty());
        }
    }
}

// Unlike a missing asset in an open bundle, a missing bundle file needs frames before the failure
// is known. The caller still gets its one callback and is not left waiting.
TEST_F(ResourcesManagerTest, AnUnopenableBundleStillCallsBackOnceWithNone) {
    Initialize({{"ui", {}}});  // no bundle file written
    std::vector<Delivery> seen;
    rm->GetSpriteSync("ui", "icon", Into(seen), "R1");
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    runtime.StepFrames(3, 0.016f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].asset, nullptr);
}

TEST_F(ResourcesManagerTest, CacheEntriesRecordHoldersOnTheFirstMatchOnly) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    // Fetched directly, which makes no cache entry, so the list holds just the rows added below.
    Engine::Sprite* sprite = rm->GetSprite("ui", "icon", "R0");
    rm->AddCatch("ui", "icon", "A", sprite);
    // AddCatch checks neither for an existing row nor for an empty holder, so this makes a second
    // ("ui", "icon") row.
    rm->AddCatch("ui", "icon", "", nullptr);  // taken as given
    rm->AddCatch("ui", "atlas", "B", nullptr);

    // Lookups stop at the first matching row and note the asker there. C joins A, asking again as
    // A or with an empty name changes nothing, and D's two misses leave no trace.
    EXPECT_EQ(rm->GetCatch("ui", "icon", "C"), sprite);
    EXPECT_EQ(rm->GetCatch("ui", "icon", "A"), sprite) << "already listed: not added twice";
    EXPECT_EQ(rm->GetCatch("ui", "icon", ""), sprite) << "an empty holder is not added";
    EXPECT_EQ(rm->GetCatch("ui", "other", "D"), nullptr);
    EXPECT_EQ(rm->GetCatch("other", "icon", "D"), nullptr);
    using Row = std::tuple<std::string, std::string, Strings>;
    // The second icon row keeps its empty holder, because no lookup ever reaches it.
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "icon", {"A", "C"}}, {"ui", "icon", {""}}, {"ui", "atlas", {"B"}}}));

    ResCatch entry;
    entry.holders = {"X", "Y"};
    // Removing an empty or unknown name does nothing; only X goes.
    entry.RemoveHolder("");
    entry.RemoveHolder("Z");
    entry.RemoveHolder("X");
    EXPECT_EQ(entry.holders, Strings{"Y"});
}

TEST_F(ResourcesManagerTest, ReleaseRequesterDropsEntriesLeftWithoutHoldersAndReleasesBundles) {
    Initialize({{"ui", {}}, {"fx", {}}});
    WriteAssetBundle("ui");
    WriteAssetBundle("fx");
    // Registers the bundle for the requester without fetching an asset, so bundle requesters and
    // cache holders can be set up separately.
    rm->PreLeadAsset("ui", "R1");
    rm->PreLeadAsset("fx", "R2");
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});
    rm->AddCatch("ui", "icon", "R1", nullptr);
    rm->AddCatch("ui", "atlas", "R1", nullptr);
    // Index 1 is ("ui", "atlas"), which is now held by both R1 and R2.
    rm->list[1]->AddHolder("R2");
    rm->AddCatch("fx", "icon", "R2", nullptr);
    rm->AddCatch("fx", "atlas", "R1", nullptr);

    rm->ReleaseRequester("R1");
    using Row = std::tuple<std::string, std::string, Strings>;
    // Taking R1 away empties ("ui", "icon") and ("fx", "atlas"), which are dropped. The other two
    // rows still have R2.
    EXPECT_EQ(Cache(), (std::vector<Row>{{"ui", "atlas", {"R2"}}, {"fx", "icon", {"R2"}}}));
    // The ui bundle goes because R1 was its only requester, even though R2 still holds a cache row
    // from it.
    EXPECT_EQ(RegisteredNames(), Strings{"fx"});
    rm->ReleaseRequester("R2");
    EXPECT_TRUE(rm->list.empty());
    EXPECT_TRUE(RegisteredNames().empty());
}

// The requester stays listed, and the sprite behind the cache entry stays alive.
TEST_F(ResourcesManagerTest, UnloadAssetChangesNeitherTheRegistryNorTheCache) {
    Initialize({{"ui", {}}});
    WriteAssetBundle("ui");
    Engine::Sprite* sprite = rm->GetSprite("ui", "icon", "R1");
    rm->AddCatch("ui", "icon", "R1", sprite);
    rm->UnloadAsset("ui");
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});
    ASSERT_EQ(rm->list.size(), 1u);
    EXPECT_EQ(rm->list[0]->res.Get(), sprite);
}

// Rest reports what is still held and drops the pictures, but keeps the asset cache itself, so the
// leftover entries can still be inspected.
TEST_F(ResourcesManagerTest, RestReportsEveryHolderAndClearsTheImages) {
    rm->AddCatch("ui", "icon", "A", nullptr);
    rm->list[0]->AddHolder("B");
    rm->AddCatch("ui", "atlas", "C", nullptr);
    auto* loader = Engine::SceneObject::Create("pic", rm->transform())->AddComponent<Orvane::ImageLoader>();
    // The same loader is put in both maps, so Rest meets one object twice and has to cope with
    // that.
    rm->LoadImageDict["pic"] = loader;
    rm->onlyLoadImageDict["other"] = loader;
    rm->AddCatchImage("pic", nullptr);

    rm->Rest();
    std::vector<std::string> errors;
    for (const auto& entry : log.Sink().Entries())
        if (entry.level == LogLevel::Error) errors.push_back(entry.message);
    // One line per holder and not per entry: A and B come from the first row, C from the second,
    // in list order.
    EXPECT_EQ(errors, (Strings{"注意这里A没释放", "注意这里B没释放", "注意这里C没释放"}));
    EXPECT_EQ(rm->list.size(), 2u) << "the cache stays";
    EXPECT_TRUE(rm->LoadImageDict.empty());
    EXPECT_TRUE(rm->onlyLoadImageDict.empty());
    EXPECT_TRUE(rm->catchImage.empty());
    // Taken after Rest, so the test relies on the loader still existing until the step below.
    const Engine::Ref<Orvane::ImageLoader> watch(loader);
    runtime.Step(0.016f);
    EXPECT_EQ(watch.Get(), nullptr) << "the loader's object is destroyed";

    // With an empty cache nothing is written, and the images are still cleared.
    rm->list.clear();
    rm->AddCatchImage("pic", nullptr);
    // The outer capture already holds the three errors from above, so a new one is needed to show
    // that nothing more is written.
    Engine::ScopedLogCapture again;
    rm->Rest();
    EXPECT_EQ(again.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(rm->catchImage.empty());
}

TEST_F(ResourcesManagerTest, MillisecondsAreCountedFromStandTicksInUtc) {
    // A tick is 100 nanoseconds, so 10,000 ticks make one millisecond.
    const std::int64_t second = 10'000'000;  // ticks
    struct Case {
        std::int64_t now;
        std::int64_t stand;
        std::int64_t expected;
    };
    // The result is (now - stand) / 10,000, cut off and not rounded: 15,009,999 ticks are
    // 1500.9999 ms and give 1500. In the last case 5 s minus 2 s gives 3000, which shows that the
    // start point is honoured.
    const std::vector<Case> cases{
        {RM::kUnixEpochTicks + second, RM::kUnixEpochTicks, 1000},  // 1970-01-01 00:00:01 UTC
        {RM::kUnixEpochTicks, RM::kUnixEpochTicks, 0},
        {RM::kUnixEpochTicks + 15'009'999, RM::kUnixEpochTicks, 1500},  // truncated
        {RM::kUnixEpochTicks + 5 * second, RM::kUnixEpochTicks + 2 * second, 3000},
    };
    for (const Case& c : cases) {
        // The lambda refers to the loop's own case, so it must not be called after the loop; the
        // assignment further down replaces it in time.
        rm->utcTicksSource = [&] { return c.now; };
        rm->standTicks = c.stand;
        EXPECT_EQ(rm->GetMillonTicks(), c.expected) << c.now;
    }

    // The system clock, read between two reads of the standard clock.
    const auto millis = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    rm->utcTicksSource = &RM::SystemUtcTicks;
    rm->standTicks = RM::kUnixEpochTicks;
    const std::int64_t before = millis();
    const std::int64_t now = rm->GetMillonTicks();
    const std::int64_t after = millis();
    // All three values are whole milliseconds and may be equal, hence the comparisons that allow
    // it.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// Two kinds of failure are told apart. A request that was sent and failed gives an empty string,
// while an address that cannot be used at all gives nullopt and an error in the log.
TEST_F(ResourcesManagerTest, StreamingTextIsReadFromAPathOrAUri) {
    const TestSupport::TempDir package{"orvane-package"};
    TestSupport::Put(package.path() / "config.txt", "key=value\n");
    EXPECT_EQ(rm->GetStreamingPathStr((package.path() / "config.txt").string()), "key=value\n");
    EXPECT_EQ(rm->GetStreamingPathStr("file://" + (package.path() / "config.txt").string()), "key=value\n");
    // An error reported after sending still returns the (empty) body.
    EXPECT_EQ(rm->GetStreamingPathStr((package.path() / "missing.txt").string()), "");

    // A bare file name is neither a full path nor a URI, so it is refused.
    EXPECT_EQ(rm->GetStreamingPathStr("config.txt"), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"config.txt\""), 1u);
}

TEST_F(ResourcesManagerTest, ScriptModulesGoThroughTheHooksOfTheScriptLayer) {
    // Pairs each facade method with the static hook it forwards to, so loading and unloading share
    // the same checks.
    struct Case {
        const char* label;
        void (RM::*call)(const std::string&);
        RM::ModuleHook* hook;
    };
    // The hooks are static and outlive a facade, so each pass sets its hook back to null. The
    // fixture's destructor does so too, in case a test throws or stops early.
    for (const Case& c : {Case{"load", &RM::LoadLuaModule, &RM::luaModuleLoader},
                          Case{"unload", &RM::UnLoadLuaModule, &RM::luaModuleUnloader}}) {
        SCOPED_TRACE(c.label);
        Engine::ScopedLogCapture lines;
        (rm->*c.call)("Lobby");
        // Without a hook the call does not fail hard; it leaves one error naming the module.
        EXPECT_EQ(lines.Count(LogLevel::Error, "\"Lobby\""), 1u) << "no hook set";

        Strings forwarded;
        *c.hook = [&](const std::string& name) { forwarded.push_back(name); };
        (rm->*c.call)("Lobby");
        EXPECT_EQ(forwarded, Strings{"Lobby"});
        *c.hook = nullptr;
    }
}

// ---- scenes -----------------------------------------------------------------------------------

struct FacadeSceneTest : ResourcesManagerTest {
    // The scene manager finds scenes inside bundles only through this source. The base fixture has
    // already built the runtime, so it can be registered here.
    FacadeSceneTest() { Engine::AddBundleSceneSource(runtime.scenes()); }
};

TEST_F(FacadeSceneTest, LoadSceneLoadsTheBundleThenRunsTheCallbackWhenTheSceneHasLoaded) {
    Initialize({{"scenes", {}}});
    WriteAssetBundle("scenes", {"Lobby"});
    int calls = 0;
    // The bundle is first loaded for R1, then the scene, so the callback cannot have run when the
    // call returns.
    rm->LoadScene("scenes", "Lobby", Engine::LoadSceneMode::Single, [&] { ++calls; }, "R1");
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    EXPECT_EQ(runtime.scenes().GetActiveScene().name(), "Lobby");
    EXPECT_NE(Engine::SceneObject::Find("LobbyRoot"), nullptr);
    EXPECT_EQ(Requesters("scenes"), Strings{"R1"});
    EXPECT_EQ(RM::CurrentInstance(), rm) << "the facade survives the single-mode load";
    // Once the callback has run, both the stored callback and the scene-loaded subscription are
    // gone. That is why the additive load further down leaves the count at 1.
    EXPECT_FALSE(rm->loadSceneCallBack);
    EXPECT_EQ(runtime.scenes().sceneLoadedSubscriberCount(), 0u);

    // Later scene loads do not call it again.
    runtime.scenes().LoadScene("Lobby", Engine::LoadSceneMode::Additive);
    EXPECT_EQ(calls, 1);
}

// The facade keeps one pending callback, not one per scene. A caller that starts a second load
// before the first has finished takes the slot over, and the first caller is never told.
TEST_F(FacadeSceneTest, ASecondLoadSceneReplacesThePendingCallback) {
    Initialize({{"scenes", {}}});
    WriteAssetBundle("scenes", {"Lobby", "Hall"});
    rm->PreLeadAsset("scenes", "R1");  // registered: both loads are queued at once
    Strings calls;
    rm->LoadScene("scenes", "Hall", Engine::LoadSceneMode::Additive, [&] { calls.push_back("first"); }, "R1");
    rm->LoadScene("scenes", "Lobby", Engine::LoadSceneMode::Additive, [&] { calls.push_back("second"); }, "R2");
    EXPECT_TRUE(calls.empty());
    runtime.StepFrames(3, 0.016f);
    // Hall finishes first, and its event runs the callback meant for Lobby and ends the
    // subscription. Lobby's own event then finds nobody listening.
    EXPECT_EQ(calls, Strings{"second"}) << "the first scene-loaded event runs the second caller's callback";
    EXPECT_NE(runtime.scenes().GetSceneByName("Hall"), nullptr);
    EXPECT_NE(runtime.scenes().GetSceneByName("Lobby"), nullptr);
    EXPECT_EQ(runtime.scenes().sceneLoadedSubscriberCount(), 0u);
}

TEST_F(FacadeSceneTest, ACallbackMayStartTheNextSceneLoad) {
    Initialize({{"scenes", {}}});
    WriteAssetBundle("scenes", {"Lobby", "Hall"});
    Strings calls;
    rm->LoadScene("scenes", "Lobby", Engine::LoadSceneMode::Single, [&] {
        calls.push_back("Lobby");
        // Hall's callback is stored while Lobby's is still running. It survives only if the facade
        // empties its slot and subscription before it makes the call; clearing them afterwards
        // would wipe the new request.
        rm->LoadScene("scenes", "Hall", Engine::LoadSceneMode::Additive, [&] { calls.push_back("Hall"); }, "R1");
    }, "R1");
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (Strings{"Lobby", "Hall"}));
}

TEST_F(FacadeSceneTest, UnloadSceneUnloadsTheSceneButKeepsItsBundle) {
    Initialize({{"scenes", {}}});
    WriteAssetBundle("scenes", {"Hall"});
    bool loaded = false;
    rm->LoadScene("scenes", "Hall", Engine::LoadSceneMode::Additive, [&] { loaded = true; }, "R1");
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    rm->UnloadScene("Hall");
    // The scene is still there right after the call and gone one frame later.
    EXPECT_NE(runtime.scenes().GetSceneByName("Hall"), nullptr) << "the unload is asynchronous";
    runtime.Step(0.016f);
    EXPECT_EQ(runtime.scenes().GetSceneByName("Hall"), nullptr);
    // Unloading a scene does not release its bundle; R1 stays a requester and has to be released
    // separately.
    EXPECT_EQ(Requesters("scenes"), Strings{"R1"});
}

// Covers the event the facade's scene callback depends on: handlers may add and remove
// subscriptions during delivery, and one that throws must not keep the later ones from hearing.
TEST_F(FacadeSceneTest, SceneLoadedSubscribersMayUnsubscribeWhileTheEventIsDelivered) {
    Engine::SceneManager& scenes = runtime.scenes();
    // Accepts the name "Plain" and adds nothing to the scene, so the test needs no bundle.
    scenes.AddSceneSource([](const std::string& name, Engine::Scene&) { return name == "Plain"; });
    Strings heard;
    // Declared ahead of the first handler, which captures it by reference; the real token is
    // assigned below, before the event is sent.
    Engine::SceneManager::SceneLoadedToken second = 0;
    const auto first = scenes.SubscribeSceneLoaded([&](Engine::Scene& scene, Engine::LoadSceneMode) {
        heard.push_back("first:" + scene.name());
        scenes.UnsubscribeSceneLoaded(second);
        // A handler added during delivery must wait for the next event, so "late" may not appear.
        scenes.SubscribeSceneLoaded([&](Engine::Scene&, Engine::LoadSceneMode) { heard.push_back("late"); });
    });
    second = scenes.SubscribeSceneLoaded([&](Engine::Scene&, Engine::LoadSceneMode) { heard.push_back("second"); });
    scenes.SubscribeSceneLoaded([&](Engine::Scene&, Engine::LoadSceneMode) { throw std::runtime_error("boom"); });
    scenes.SubscribeSceneLoaded([&](Engine::Scene&, Engine::LoadSceneMode mode) {
        heard.push_back(mode == Engine::LoadSceneMode::Additive ? "additive" : "single");
    });

    scenes.LoadScene("Plain", Engine::LoadSceneMode::Additive);
    // The second handler was removed before its turn and the third only threw, so what remains is
    // the first and the last. The mode reaches handlers as it was passed to LoadScene.
    EXPECT_EQ(heard, (Strings{"first:Plain", "additive"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1u);
    // True only while the token is still subscribed: the first removal succeeds and its repeat
    // does not. `second` is already gone, removed by the first handler.
    EXPECT_TRUE(scenes.UnsubscribeSceneLoaded(first));
    EXPECT_FALSE(scenes.UnsubscribeSceneLoaded(first));
    EXPECT_FALSE(scenes.UnsubscribeSceneLoaded(second));
}

}  // namespace
}  // namespace ResourcesTest
