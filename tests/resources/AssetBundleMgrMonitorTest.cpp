// The registry snapshot of the diagnostic monitor.
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "engine/core/SceneObject.h"
#include "resources/AssetBundleMgrMonitor.h"

namespace ResourcesTest {
namespace {

using Engine::TextAsset;
using Strings = std::vector<std::string>;

// Fills the static registry through real fetches, then has a monitor component snapshot it into
// three views: records by bundle, a dictionary from holder to bundle names, and a list form of
// that dictionary. The inherited fixture resets the manager around every test, so a snapshot sees
// just the records its own test made.
struct AssetBundleMgrMonitorTest : BundleTest {};

TEST_F(AssetBundleMgrMonitorTest, StatisticsSnapshotsBundlesByHolderAndHoldersByBundle) {
    Initialize({{"b", {}}, {"a", {}}});
    WriteBundle("a", {{"x", "1"}});
    WriteBundle("b", {{"y", "2"}});
    // b is fetched before a, and R2 asks before R1, so the checks can tell sorting from arrival
    // order: bundles and holders come out by name, while the holders inside one bundle keep
    // request order (R2, R1).
    Mgr::GetAsset<TextAsset>("b", "y", "R2");
    Mgr::GetAsset<TextAsset>("b", "y", "R1");
    Mgr::GetAsset<TextAsset>("a", "x", "R1");

    auto* monitor = Engine::SceneObject::Create("Monitor")->AddComponent<Orvane::AssetBundleMgrMonitor>();
    monitor->Statistics();
    monitor->Statistics();  // a second run starts from empty collections

    ASSERT_EQ(monitor->list.size(), 2u);
    EXPECT_EQ(monitor->list[0].abName, "a");
    EXPECT_EQ(*monitor->list[0].holderNames, Strings{"R1"});
    EXPECT_EQ(monitor->list[1].abName, "b");
    EXPECT_EQ(*monitor->list[1].holderNames, (Strings{"R2", "R1"}));

    EXPECT_EQ(monitor->dict.size(), 2u);
    EXPECT_EQ(monitor->dict["R1"], (Strings{"a", "b"}));
    EXPECT_EQ(monitor->dict["R2"], Strings{"b"});

    ASSERT_EQ(monitor->reflectionList.size(), 2u);
    EXPECT_EQ(monitor->reflectionList[0].holderName, "R1");
    EXPECT_EQ(monitor->reflectionList[0].abNames, (Strings{"a", "b"}));
    EXPECT_EQ(monitor->reflectionList[1].holderName, "R2");
    EXPECT_EQ(monitor->reflectionList[1].abNames, Strings{"b"});

    // holderNames is the record's own list: it follows the record.
    Mgr::GetAsset<TextAsset>("a", "x", "R3");
    EXPECT_EQ(*monitor->list[0].holderNames, (Strings{"R1", "R3"}));
    EXPECT_EQ(monitor->list[0].holderNames.get(), &Mgr::GetLoadedAssetBundle("a")->requesterNameList);
}

TEST_F(AssetBundleMgrMonitorTest, EmptyRegistryGivesEmptySnapshots) {
    auto* monitor = Engine::SceneObject::Create("Monitor")->AddComponent<Orvane::AssetBundleMgrMonitor>();
    // Stale entries are planted because an empty registry has nothing to overwrite them with; they
    // vanish only if Statistics clears its collections first.
    monitor->reflectionList.emplace_back("stale", Strings{"x"});
    monitor->dict["stale"] = {"x"};
    monitor->Statistics();
    EXPECT_TRUE(monitor->list.empty());
    EXPECT_TRUE(monitor->dict.empty());
    EXPECT_TRUE(monitor->reflectionList.empty());
}

}  // namespace
}  // namespace ResourcesTest
