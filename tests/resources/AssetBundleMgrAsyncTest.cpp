// The asset bundle manager's asynchronous path: operations, the per-frame pump, waiting
// tasks, and a synchronous load meeting an asynchronous one.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "engine/core/SceneObject.h"

namespace ResourcesTest {
namespace {

using Engine::LogLevel;
using Engine::TextAsset;
using Orvane::AssetBundleLoadAssetOperation;
using Orvane::AssetBundleLoadOperation;
using Strings = std::vector<std::string>;

// Follows bundle loads from their start to their entry in the manager's registry. Despite its
// name, LoadAssetBundleSync is the asynchronous entry: it returns an operation and lists the work
// in m_InProgressOperations and m_DownloadingBundles, and a later Update call registers what has
// finished. WaitForRequests lets the requests finish without registering them, which lets a test
// look at or disturb the state in between, while PumpUntilIdle also runs the registration. The
// manager's state is static, so a test that puts something there by hand has to consider what it
// leaves behind.
constexpr const char* kMissingManifest = "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";

/// Pumps the manager once per frame, like the boot component.
class AsyncPump : public Engine::Behaviour {
protected:
    // Lets runtime.Step drive the manager, so a test can advance tasks and loads together.
    void Update() override { Orvane::AssetBundleMgr::Update(); }
};

/// On every progress line, notes which bundles were registered at that moment.
class RegistrySnapshots : public Engine::LogSink {
public:
    // The sink is called in the middle of Update, so it sees the registry between two
    // registrations. The names are joined without a separator, in the registry's own order, which
    // is enough for one-letter names.
    void Write(LogLevel, std::string_view message) override {
        if (!message.starts_with("downloadProgress = ")) return;
        std::string names;
        for (const auto& [name, record] : Orvane::AssetBundleMgr::LoadedAssetBundles()) names += name;
        snapshots.push_back(names);
    }
    Strings snapshots;
};

struct AssetBundleMgrAsyncTest : BundleTest {
    /// How many open engine bundles carry `name`.
    static std::size_t OpenHandles(const std::string& name) {
        // Asks the engine and not the manager, so a bundle that was opened but never registered,
        // or opened twice, still counts.
        const auto all = Engine::AssetBundle::GetAllLoadedAssetBundles();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](Engine::AssetBundle* b) { return b->bundleName() == name; }));
    }
};

TEST_F(AssetBundleMgrAsyncTest, ProgressIsPrintedInShortestRoundTripForm) {
    // The shortest text that reads back as the same float is expected: a third needs eight digits,
    // while 0.1f is "0.1" although the float is not exactly a tenth.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"}, {0.5f, "0.5"}, {1.0f, "1"}, {0.25f, "0.25"}, {1.0f / 3.0f, "0.33333334"}, {0.1f, "0.1"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Orvane::FormatProgress(value), text) << value;
}

TEST_F(AssetBundleMgrAsyncTest, LoadRegistersOnThePumpWithDependenciesFirst) {
    Initialize({{"a", {"b"}}, {"b", {}}});
    WriteBundle("a", {{"x", "A"}});
    WriteBundle("b", {{"y", "B"}});

    const std::shared_ptr<AssetBundleLoadOperation> op = Mgr::LoadAssetBundleSync("a", "R1");
    ASSERT_NE(op, nullptr);
    auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(op.get());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->AssetBundleName, "a");
    EXPECT_EQ(load->RequesterName, "R1");
    // The dependency is started ahead of the bundle that needs it.
    EXPECT_EQ(Mgr::m_DownloadingBundles, (Strings{"b", "a"}));
    EXPECT_TRUE(Mgr::LoadedAssetBundles().empty()) << "nothing registers before the pump";

    WaitForRequests();
    // The operation is done as soon as its request is, before the manager has registered the
    // bundle. Being done therefore does not yet mean that the registry holds it.
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->MoveNext());
    EXPECT_TRUE(op->Current().IsNil());

    Engine::ScopedLogCapture log;
    Mgr::Update();
    // Both operations finish within one Update, and each writes one line.
    EXPECT_EQ(log.Count(LogLevel::Info, "downloadProgress = 1"), 2u);
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
    EXPECT_TRUE(Mgr::m_DownloadingBundles.empty());
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
    // The dependency is held in the name of whoever asked for "a".
    EXPECT_EQ(Requesters("b"), Strings{"R1"});
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("a")->assetBundle, load->assetBundle);
    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("a", "x", "R2")), "A");
}

TEST_F(AssetBundleMgrAsyncTest, InFlightOrRegisteredBundlesGetNoOperation) {
    Initialize({{"a", {}}});
    WriteBundle("a", {{"x", "A"}});

    const auto op = Mgr::LoadAssetBundleSync("a", "R1");
    ASSERT_NE(op, nullptr);
    // Null comes back both for a load in flight and for a registered bundle, so the result alone
    // does not tell a caller whether the bundle is ready. The second requester is not recorded
    // either, as the last check shows.
    EXPECT_EQ(Mgr::LoadAssetBundleSync("a", "R2"), nullptr) << "in flight";
    EXPECT_EQ(Mgr::m_InProgressOperations.size(), 1u);

    PumpUntilIdle();
    EXPECT_EQ(Mgr::LoadAssetBundleSync("a", "R2"), nullptr) << "registered";
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
}

TEST_F(AssetBundleMgrAsyncTest, BeforeInitializeTheErrorIsWrittenOnceAndTheBundleStillLoads) {
    WriteBundle("a", {{"x", "A"}});
    Engine::ScopedLogCapture log;
    const auto op = Mgr::LoadAssetBundleSync("a", "R1");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, kMissingManifest), 1u);
    // The total over all errors shows that no other error accompanies the expected one.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    PumpUntilIdle();
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
    EXPECT_TRUE(Mgr::GetLoadedAssetBundle("a")->assetBundle);
}

TEST_F(AssetBundleMgrAsyncTest, LoadsFinishingInOneFrameRegisterThereInStartOrder) {
    Initialize({{"c", {}}, {"a", {}}, {"b", {}}});
    // The start order c, a, b differs from the alphabetical one, so the test can tell registration
    // order from the registry's sorted order. The three lines see "", then "c", then "ac".
    for (const char* name : {"c", "a", "b"}) WriteBundle(name, {{"x", name}});
    for (const char* name : {"c", "a", "b"}) ASSERT_NE(Mgr::LoadAssetBundleSync(name, "R1"), nullptr);
    WaitForRequests();

    auto snapshots = std::make_shared<RegistrySnapshots>();
    Engine::Log::AddSink(snapshots);
    Mgr::Update();
    Engine::Log::RemoveSink(snapshots);

    // Each progress line is written before its own operation registers.
    EXPECT_EQ(snapshots->snapshots, (Strings{"", "c", "ac"}));
    EXPECT_EQ(RegisteredNames(), (Strings{"a", "b", "c"}));
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
}

TEST_F(AssetBundleMgrAsyncTest, PumpKeepsUnfinishedOperationsAndLogsEachEveryFrame) {
    // An empty request pointer stands for a load that never finishes: its progress stays 0 and
    // Update must neither drop nor register it.
    auto request = std::shared_ptr<Engine::AssetBundleCreateRequest>();
    Mgr::m_InProgressOperations.push_back(std::make_shared<AssetBundleLoadAssetOperation>("never", request, "R1"));
    Engine::ScopedLogCapture log;
    Mgr::Update();
    Mgr::Update();
    EXPECT_EQ(log.Count(LogLevel::Info, "downloadProgress = 0"), 2u) << "a missing request keeps the operation";
    EXPECT_EQ(Mgr::m_InProgressOperations.size(), 1u);
    EXPECT_FALSE(Mgr::m_InProgressOperations[0]->IsDone());
    // This operation can never complete, so it has to be taken out of the static list by hand.
    Mgr::m_InProgressOperations.clear();
}

TEST_F(AssetBundleMgrAsyncTest, FailedRequestRegistersARecordWithoutHandle) {
    // The manifest knows "gone" but no file is written for it, so the request itself fails.
    Initialize({{"gone", {}}});
    {
        // This capture takes the messages of the failing load, so that the one below starts empty.
        Engine::ScopedLogCapture log;
        ASSERT_NE(Mgr::LoadAssetBundleSync("gone", "R1"), nullptr);
        PumpUntilIdle();
    }
    const auto record = Mgr::GetLoadedAssetBundle("gone");
    ASSERT_NE(record, nullptr);
    // The failure is remembered as a record with a null handle. A later fetch finds that record
    // and returns null without logging anything.
    EXPECT_FALSE(record->assetBundle);
    Engine::ScopedLogCapture log;
    EXPECT_EQ(Mgr::GetAsset<TextAsset>("gone", "x", "R2"), nullptr);
    EXPECT_EQ(log.Sink().Entries().size(), 0u);
}

TEST_F(AssetBundleMgrAsyncTest, RefusedNameRegistersAtOnceWithNothingToWaitFor) {
    Initialize({});
    Engine::ScopedLogCapture log;
    // The name would lead out of the bundle folder. It is refused before any request starts, and
    // an empty record is registered at once, so null here means there is nothing to wait for.
    EXPECT_EQ(Mgr::LoadAssetBundleSync("../elsewhere", "R1"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "refused bundle name"), 1u);
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
    ASSERT_NE(Mgr::GetLoadedAssetBundle("../elsewhere"), nullptr);
    EXPECT_FALSE(Mgr::GetLoadedAssetBundle("../elsewhere")->assetBundle);
}

TEST_F(AssetBundleMgrAsyncTest, DependencyCycleStartsEachBundleOnce) {
    Initialize({{"a", {"b"}}, {"b", {"a"}}});
    WriteBundle("a", {{"x", "A"}});
    WriteBundle("b", {{"y", "B"}});
    ASSERT_NE(Mgr::LoadAssetBundleSync("a", "R1"), nullptr);
    // Going from "a" to "b" leads back to "a", which must not be started a second time; otherwise
    // the list would repeat a name or the walk would not end.
    EXPECT_EQ(Mgr::m_DownloadingBundles, (Strings{"b", "a"}));
    PumpUntilIdle();
    EXPECT_EQ(RegisteredNames(), (Strings{"a", "b"}));
}

TEST_F(AssetBundleMgrAsyncTest, TaskWaitsOnTheOperationAndFetchesAfterwards) {
    Initialize({{"a", {}}});
    WriteBundle("a", {{"x", "A"}});
    auto* host = Engine::SceneObject::Create("Boot")->AddComponent<AsyncPump>();

    std::string fetched;
    auto fetch = [&]() -> Engine::Task {
        co_await Mgr::LoadAssetBundleSync("a", "R1");
        fetched = Text(Mgr::GetAsset<TextAsset>("a", "x", "R1"));
    };
    const Engine::TaskHandle task = host->StartTask(fetch());
    Engine::ScopedLogCapture quiet;
    ASSERT_TRUE(TestSupport::StepUntil([&] { return task.IsDone(); }, [&] { runtime.Step(0.016f); }));
    EXPECT_EQ(fetched, "A");
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
}

TEST_F(AssetBundleMgrAsyncTest, SynchronousLoadTakesOverTheInFlightLoad) {
    Initialize({{"a", {}}});
    WriteBundle("a", {{"x", "A"}});
    const auto op = Mgr::LoadAssetBundleSync("a", "R1");
    ASSERT_NE(op, nullptr);

    // The synchronous call completes the pending load instead of opening the file a second time.
    // The operation ends with the same handle and leaves both lists, and the record belongs to R2
    // alone, not to R1 who started the load.
    Engine::AssetBundle* handle = Mgr::LoadAssetBundle("a", "R2");
    ASSERT_NE(handle, nullptr) << "the synchronous caller gets a usable handle";
    EXPECT_TRUE(op->IsDone()) << "waiters on the operation go on";
    EXPECT_EQ(static_cast<AssetBundleLoadAssetOperation&>(*op).assetBundle, handle);
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
    EXPECT_TRUE(Mgr::m_DownloadingBundles.empty());
    EXPECT_EQ(Requesters("a"), Strings{"R2"});
    EXPECT_EQ(OpenHandles("a"), 1u);
    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("a", "x", "R2")), "A");

    // A late hand-over of the same operation registers nothing and closes nothing.
    Mgr::ProcessFinishedOperation(op);
    runtime.Step(0.016f);
    Mgr::Update();
    EXPECT_EQ(Requesters("a"), Strings{"R2"});
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("a")->assetBundle, handle);

    // Once released, nothing brings the record back.
    Mgr::ReleaseRequester("R2");
    Mgr::ProcessFinishedOperation(op);
    Mgr::Update();
    EXPECT_TRUE(Mgr::LoadedAssetBundles().empty());
    EXPECT_EQ(OpenHandles("a"), 0u);
}

TEST_F(AssetBundleMgrAsyncTest, FetchOfADependencyInFlightTakesItOver) {
    Initialize({{"a", {"b"}}, {"b", {}}});
    WriteBundle("a", {{"x", "A"}});
    WriteBundle("b", {{"y", "B"}});
    ASSERT_NE(Mgr::LoadAssetBundleSync("a", "R1"), nullptr);

    // Fetching an asset takes over a load in flight just as a direct synchronous load does, here
    // for a bundle that was started only as a dependency. The load of "a" goes on undisturbed.
    EXPECT_EQ(Text(Mgr::GetAsset<TextAsset>("b", "y", "R2")), "B");
    EXPECT_EQ(Mgr::m_DownloadingBundles, Strings{"a"});
    PumpUntilIdle();
    EXPECT_EQ(Requesters("a"), Strings{"R1"});
    // R1 caused "b" to be started, but the takeover registers it for R2 only, and the later
    // registration of "a" does not add R1.
    EXPECT_EQ(Requesters("b"), Strings{"R2"});
    EXPECT_EQ(OpenHandles("b"), 1u);
}

TEST_F(AssetBundleMgrAsyncTest, FinishedLoadOfANameRegisteredMeanwhileClosesItsOwnHandle) {
    Initialize({{"a", {}}});
    WriteBundle("a", {{"x", "A"}});
    const auto op = Mgr::LoadAssetBundleSync("a", "R1");
    // The request has to finish first, without a pump, so that the foreign record is in place when
    // the finished operation is handed over.
    WaitForRequests();
    // Someone registers the name behind the manager's back; the pump must not replace it.
    Mgr::m_LoadedAssetBundles["a"] = std::make_shared<Orvane::LoadedAssetBundle>("a", nullptr, "R9");
    {
        Engine::ScopedLogCapture quiet;
        Mgr::Update();
    }
    EXPECT_EQ(Requesters("a"), Strings{"R9"});
    // The existing record wins. The operation gives up the bundle it opened, and since the foreign
    // record has a null handle, no open bundle remains.
    EXPECT_FALSE(static_cast<AssetBundleLoadAssetOperation&>(*op).assetBundle);
    EXPECT_EQ(OpenHandles("a"), 0u);
}

TEST_F(AssetBundleMgrAsyncTest, ResetLeavesInFlightLoadsAndDropPendingClosesThem) {
    Initialize({{"a", {}}, {"b", {}}});
    WriteBundle("a", {{"x", "A"}});
    WriteBundle("b", {{"y", "B"}});
    ASSERT_NE(Mgr::LoadAssetBundleSync("a", "R1"), nullptr);
    Mgr::Reset();
    EXPECT_EQ(Mgr::m_DownloadingBundles, Strings{"a"});
    PumpUntilIdle();
    EXPECT_EQ(Requesters("a"), Strings{"R1"});

    Mgr::Initialize();
    const auto op = Mgr::LoadAssetBundleSync("b", "R1");
    Mgr::DropPending();
    EXPECT_TRUE(Mgr::m_InProgressOperations.empty());
    EXPECT_TRUE(Mgr::m_DownloadingBundles.empty());
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return op->IsDone(); }));
    Mgr::ProcessFinishedOperation(op);
    runtime.Step(0.016f);
    Mgr::Update();
    EXPECT_EQ(OpenHandles("b"), 0u);
    EXPECT_EQ(Mgr::GetLoadedAssetBundle("b"), nullptr) << "a dropped load registers nothing";
    EXPECT_NE(Mgr::LoadAssetBundle("b", "R2"), nullptr) << "the file can be opened";
}

}  // namespace
}  // namespace ResourcesTest
