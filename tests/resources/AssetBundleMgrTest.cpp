// The asset bundle manager's synchronous path: registry records, requesters, dependencies,
// releases, Reset and the failure cases.
#include <string>
#include <vector>

#include "BundleFixture.h"

namespace ResourcesTest {
namespace {

using Engine::LogLevel;
using Engine::TextAsset;
using Strings = std::vector<std::string>;

constexpr const char* kMgrMissingManifest = "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";

struct AssetBundleMgrTest : BundleTest {};

TEST_F(AssetBundleMgrTest, TwoRequestersHoldABundleUntilBothAreReleased) {
    Initialize({{"ui", {}}});
    WriteBundle("ui", {{"hello", "hi"}});

    Engine::Ref<TextAsset> first = Mgr::GetAsset<TextAsset>("ui", "hello", "R1");
    // The first fetch opened and registered the bundle under R1; this one finds the record,
    // appends R2 and hands back the same object.
    Engine::Ref<TextAsset> second = Mgr::GetAsset<TextAsset>("ui", "hello", "R2");
    EXPECT_EQ(Text(first.Get()), "hi");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Requesters("ui"), (Strings{"R1", "R2"}));
    // A Ref observes without keeping its target alive, so this one can show the moment of
    // unloading although the test still holds it.
    Engine::Ref<Engine::AssetBundle> handle = Mgr::GetLoadedAssetBundle("ui")->assetBundle;
    ASSERT_TRUE(handle);

    Mgr::ReleaseRequester("R1");
    EXPECT_EQ(Requesters("ui"), Strings{"R2"});
    EXPECT_TRUE(handle);
    EXPECT_TRUE(first);

    Mgr::ReleaseRequester("R2");
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("ui"), nullptr);
    EXPECT_FALSE(handle) << "the bundle is unloaded";
    EXPECT_FALSE(first) << "objects loaded from it are destroyed with it";
}

TEST_F(AssetBundleMgrTest, DependenciesKeepTheirFirstRequesterOnly) {
    Initialize({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}});
    WriteBundle("a", {{"main", "A"}});
    WriteBundle("b", {{"shared", "B"}});
    WriteBundle("c", {{"deep", "C"}});

    // The walk is transitive: a brings in b, and b brings in c, each registered under R1. R2 later
    // finds a already registered and joins that record alone, so releasing R1 empties b and c
    // while a stays.
    ASSERT_NE(Mgr::LoadAssetBundle("a", "R1"), nullptr);
    EXPECT_EQ(RegisteredNames(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(Requesters("b"), Strings{"R1"});
    EXPECT_EQ(Requesters("c"), Strings{"R1"});

    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("a", "main", "R2")), "A");
    EXPECT_EQ(Requesters("a"), (Strings{"R1", "R2"}));
    EXPECT_EQ(Requesters("b"), Strings{"R1"}) << "a fetch through a record never touches its dependencies";

    Engine::Ref<Engine::AssetBundle> b = Mgr::GetLoadedAssetBundle("b")->assetBundle;
    Mgr::ReleaseRequester("R1");
    EXPECT_EQ(RegisteredNames(), Strings{"a"});
    EXPECT_EQ(Requesters("a"), Strings{"R2"});
    EXPECT_FALSE(b) << "a dependency left without requesters unloads although a still depends on it";
}

TEST_F(AssetBundleMgrTest, LoadingARegisteredBundleReturnsNoneAndLeavesItsRequesters) {
    Initialize({{"ui", {}}});
    WriteBundle("ui", {{"hello", "hi"}});
    Engine::AssetBundle* handle = Mgr::LoadAssetBundle("ui", "R1");
    ASSERT_NE(handle, nullptr);

    // A null result here means already registered, not failed. To reach the open handle, go
    // through GetLoadedAssetBundle; to become a further holder, fetch with GetAsset, since neither
    // LoadAssetBundle nor PreLeadAsset records the new name.
    EXPECT_EQ(Mgr::LoadAssetBundle("ui", "R2"), nullptr);
    Mgr::PreLeadAsset("ui", "R3");
    EXPECT_EQ(Requesters("ui"), Strings{"R1"});
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("ui")->assetBundle, handle);
    // LoadAsset goes through LoadAssetBundle, so it yields none for a registered bundle too.
    EXPECT_EQ(Mgr::LoadAsset<TextAsset>("ui", "hello", "R2"), nullptr);
}

TEST_F(AssetBundleMgrTest, MissingAssetLogsTheBundleListingAndKeepsTheRequester) {
    Initialize({{"ui", {}}});
    WriteBundle("ui", {{"one", "1"}, {"two", "2"}});
    ASSERT_NE(Mgr::LoadAssetBundle("ui", "R1"), nullptr);

    Engine::ScopedLogCapture log;
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("ui", "three", "R2"), nullptr);
    const std::string expected = "ui加载资源three失败  里面的资源有{\nassets/ui/one.txt\nassets/ui/two.txt\n}";
    const auto entries = log.Sink().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].message, expected);
    // R2 is recorded although it received nothing, so it has to be released like a successful
    // holder before the bundle can unload.
    EXPECT_EQ(Requesters("ui"), (Strings{"R1", "R2"}));

    // The run-time kind overload takes the same path.
    EXPECT_EQ(Mgr::GetAsset("ui", "three", Engine::AssetKind::TextAsset, "R2"), nullptr);
    // Reading the entries does not drain the capture, so the earlier failure still counts and this
    // second one makes two.
    EXPECT_EQ(log.Count(LogLevel::Error, "ui加载资源three失败"), 2u);
    EXPECT_NE(Mgr::GetAsset("ui", "two", Engine::AssetKind::TextAsset, "R3"), nullptr);
    EXPECT_EQ(Requesters("ui"), (Strings{"R1", "R2", "R3"}));
}

TEST_F(AssetBundleMgrTest, TheFirstLookUpOfAMissingAssetLogsItToo) {
    Initialize({{"ui", {}}, {"fx", {}}});
    WriteBundle("ui", {{"one", "1"}});
    WriteBundle("fx", {{"one", "1"}});
    Engine::ScopedLogCapture log;
    // Each look-up opens its bundle (nothing registered yet).
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("ui", "onne", "R"), nullptr);
    EXPECT_EQ(Mgr::GetAsset("fx", "onne", Engine::AssetKind::TextAsset, "R"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "ui加载资源onne失败"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "fx加载资源onne失败"), 1u);
}

TEST_F(AssetBundleMgrTest, BundleThatFailsToOpenIsRegisteredWithoutHandleAndFetchesStaySilent) {
    // The manifest names the bundle, but no file is written for it. The result is a record with an
    // empty handle, so finding a record does not prove that the bundle is open; assetBundle has to
    // be checked as well.
    Initialize({{"gone", {}}});
    {
        Engine::ScopedLogCapture log;
        EXPECT_EQ(Mgr::GetAsset<TextAsset>("gone", "x", "R1"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, "gone"), 1u) << "the engine names the file once";
    }
    const auto record = Mgr::GetLoadedAssetBundle("gone");
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->assetBundle);
    EXPECT_EQ(record->GetRequestersName(), Strings{"R1"});

    // A fresh capture keeps the error of the first fetch out of the count of zero.
    Engine::ScopedLogCapture log;
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("gone", "x", "R2"), nullptr);
    EXPECT_EQ(log.Sink().Entries().size(), 0u) << "later fetches write nothing";
    EXPECT_EQ(Requesters("gone"), (Strings{"R1", "R2"}));

    // Requesters of a record without a handle are counted as usual, and the last release removes
    // the record even though there is no bundle to unload.
    Mgr::ReleaseRequester("R1");
    Mgr::ReleaseRequester("R2");
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("gone"), nullptr);
}

TEST_F(AssetBundleMgrTest, ReleasingAnUnknownRequesterChangesNothing) {
    Initialize({{"a", {}}, {"b", {}}});
    WriteBundle("a", {{"x", "1"}});
    WriteBundle("b", {{"y", "2"}});
    Mgr::LoadAssetBundle("a", "R1");
    Mgr::GetAsset<TextAsset>("b", "y", "R2");
    Mgr::GetAsset<TextAsset>("b", "y", "R3");

    Mgr::ReleaseRequester("nobody");
    // The empty string is just another name that matches nobody; it does not act as a wildcard
    // that releases every holder.
    Mgr::ReleaseRequester("");
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
    EXPECT_EQ(Requesters("b"), (Strings{"R2", "R3"}));
    EXPECT_TRUE(Mgr::GetLoadedAssetBundle("a")->assetBundle);
    EXPECT_TRUE(Mgr::GetLoadedAssetBundle("b")->assetBundle);
}

TEST_F(AssetBundleMgrTest, WithoutManifestSynchronousLoadsReportItAndLoadNothing) {
    WriteBundle("ui", {{"hello", "hi"}});
    Engine::ScopedLogCapture log;
    EXPECT_EQ(Mgr::LoadAssetBundle("ui", "R1"), nullptr);
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("ui", "hello", "R1"), nullptr);
    EXPECT_EQ(Mgr::GetDependcies("ui"), Strings{});
    EXPECT_EQ(log.Count(LogLevel::Error, kMgrMissingManifest), 3u);
    EXPECT_TRUE(Mgr::LoadedAssetBundles().empty());
}

TEST_F(AssetBundleMgrTest, InitializeWithoutManifestFileLeavesItUnsetAndCanBeRetried) {
    {
        Engine::ScopedLogCapture log;
        Mgr::Initialize();
    }
    EXPECT_FALSE(Mgr::m_AssetBundleManifest);
    Initialize({{"a", {"b"}}});
    EXPECT_EQ(Mgr::GetDependcies("a"), Strings{"b"});
    EXPECT_EQ(RegisteredNames(), Strings{}) << "the manifest bundle stays out of the registry";

    Engine::Ref<Engine::BundleManifest> first = Mgr::m_AssetBundleManifest;
    {
        Engine::ScopedLogCapture log;
        Mgr::Initialize();  // the manifest file is open already
    }
    EXPECT_EQ(Mgr::m_AssetBundleManifest, first) << "a repeated call keeps the loaded manifest";
    EXPECT_EQ(Mgr::GetDependcies("a"), Strings{"b"});
}

TEST_F(AssetBundleMgrTest, ResetUnloadsEverythingAndNeedsANewInitialize) {
    Initialize({{"a", {"b"}}, {"b", {}}});
    WriteBundle("a", {{"x", "1"}});
    WriteBundle("b", {{"y", "2"}});
    WriteBundle("outside", {{"z", "3"}});
    Mgr::LoadAssetBundle("a", "R1");
    Mgr::GetAsset<TextAsset>("b", "y", "R2");
    Engine::Ref<Engine::AssetBundle> outside = Engine::AssetBundle::LoadFromFile(folder("outside"));
    ASSERT_TRUE(outside);

    Mgr::Reset();
    EXPECT_TRUE(Mgr::LoadedAssetBundles().empty());
    EXPECT_FALSE(outside) << "bundles outside the registry are unloaded too";
    EXPECT_FALSE(Mgr::m_AssetBundleManifest);
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().empty());

    Engine::ScopedLogCapture log;
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("a", "x", "R1"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, kMgrMissingManifest), 1u);

    Mgr::Initialize();
    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("a", "x", "R1")), "1");
}

TEST_F(AssetBundleMgrTest, NamesLeadingOutOfTheBundleFolderAreRefused) {
    Initialize({{"ok", {}}});
    TestSupport::TempDir elsewhere{"orvane-abmgr-outside"};
    // A real archive is placed at the target, so an empty handle cannot be put down to a missing
    // file.
    WriteZip(elsewhere.path() / "secret", {{"bundle.json", "{\"name\": \"secret\", \"assets\": []}"}});
    const std::string escape = "../" + elsewhere.path().filename().string() + "/secret";

    // Three ways out of the folder: climbing to a sibling folder, giving the other folder's own
    // path, and dipping into a subfolder first. In the last, sub/.. cancels out and the remaining
    // .. steps above the bundle folder.
    for (const std::string& name : {escape, elsewhere("secret"), std::string("sub/../../x")}) {
        SCOPED_TRACE(name);
        Engine::ScopedLogCapture log;
        EXPECT_EQ(Mgr::LoadAssetBundle(name, "R1"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, "refused bundle name"), 1u);
        // A refused name is still registered, with an empty handle, just like a file that fails to
        // open.
        ASSERT_NE(Mgr::GetLoadedAssetBundle(name), nullptr);
        EXPECT_FALSE(Mgr::GetLoadedAssetBundle(name)->assetBundle);
    }
    EXPECT_TRUE(Engine::AssetBundle::GetAllLoadedAssetBundles().size() == 1u) << "only the manifest is open";
}

TEST_F(AssetBundleMgrTest, BundleNamesMayHoldSubFolders) {
    Initialize({{"luabytes/start", {}}});
    // WriteZip creates the luabytes folder, and the asset path becomes
    // assets/luabytes/start/main.txt, which is still found by its short name main.
    WriteBundle("luabytes/start", {{"main", "print(1)"}});
    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("luabytes/start", "main", "R1")), "print(1)");
}

TEST_F(AssetBundleMgrTest, DependencyCyclesEndWhereTheyMeetTheWalk) {
    Initialize({{"a", {"b"}}, {"b", {"a"}}});
    WriteBundle("a", {{"x", "1"}});
    WriteBundle("b", {{"y", "2"}});
    // The dependency of b leads back to a while a is still being loaded. The walk has to stop
    // there, or this call would never return.
    ASSERT_NE(Mgr::LoadAssetBundle("a", "R1"), nullptr);
    EXPECT_EQ(RegisteredNames(), (Strings{"a", "b"}));
    EXPECT_TRUE(Mgr::GetLoadedAssetBundle("b")->assetBundle);
}

TEST_F(AssetBundleMgrTest, RecordOperations) {
    Initialize({{"ui", {}}});
    WriteBundle("ui", {{"hello", "hi"}});
    // This record is built by hand and never enters the registry, so what follows is the work of
    // the record alone.
    Orvane::LoadedAssetBundle record("ui", Engine::AssetBundle::LoadFromFile(folder("ui")), "R1");
    Engine::Ref<Engine::AssetBundle> handle = record.assetBundle;
    EXPECT_EQ(record.AbName(), "ui");
    record.SetAbName("renamed");
    EXPECT_EQ(record.abName, "renamed");

    EXPECT_EQ(Text(record.GetAsset<TextAsset>("hello", "R1")), "hi");
    EXPECT_EQ(Text(record.GetAsset<TextAsset>("hello", "R2")), "hi");
    EXPECT_EQ(record.GetRequestersName(), (Strings{"R1", "R2"})) << "each requester once";
    EXPECT_EQ(&record.GetRequestersName(), &record.requesterNameList) << "the list itself";

    EXPECT_FALSE(record.RemoveRequesterName("R1"));
    // Removing R1 again also gives false: the result says whether the bundle was unloaded because
    // no requester is left, not whether the name was found. R2 still holds it here, and its
    // removal gives true.
    EXPECT_FALSE(record.RemoveRequesterName("R1"));
    EXPECT_TRUE(handle);
    EXPECT_TRUE(record.RemoveRequesterName("R2"));
    EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace ResourcesTest
