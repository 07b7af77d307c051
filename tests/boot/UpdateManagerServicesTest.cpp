// The script services of the update manager, its sub-game downloaders and its teardown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "UpdateManagerTestSupport.h"
#include "boot/IGameLaunch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

using namespace UpdateTest;
using Engine::LogLevel;

using UpdateServicesTest = UpdateFixture;

TEST_F(UpdateServicesTest, GetChannelReportsTheDefaultForZero) {
    // Only 0 is translated, and asking must leave the stored value as it was.
    for (const auto& [set, reported] : std::vector<std::pair<int, int>>{{0, 2019999}, {7, 7}, {2019999, 2019999}}) {
        manager()->channel = set;
        EXPECT_EQ(manager()->GetChannel(), reported);
        EXPECT_EQ(manager()->channel, set);
    }
}

// Without a manifest the answer is false and not an error. Paths are compared with their case, so
// "A.bundle" is not found.
TEST_F(UpdateServicesTest, FileInfoExistAsksTheDataFolderManifest) {
    EXPECT_FALSE(manager()->FileInfoExist("a.bundle"));  // no manifest held
    auto local = std::make_shared<VersionInfo>();
    local->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>("a.bundle", "m", 1, "1.0.1"));
    manager()->localVersionInfo = local;
    EXPECT_TRUE(manager()->FileInfoExist("a.bundle"));
    EXPECT_FALSE(manager()->FileInfoExist("A.bundle"));
    EXPECT_FALSE(manager()->FileInfoExist("b.bundle"));
}

TEST_F(UpdateServicesTest, ClearFolderEmptiesTheDataFolderOnly) {
    const fs::path outside = tmp.path() / "outside";
    Put(outside / "keep.txt", "keep");
    Put(data / "versions.csv", "1.0.1\n");
    Put(data / "luabytes" / "start", "bytes");
    // A clean-up that followed this link would delete keep.txt outside the data folder.
    fs::create_directory_symlink(outside, data / "link");
    manager()->localVersionInfo = std::make_shared<VersionInfo>();
    // Both places hold the same manifest, and ClearFolder must empty both, or one would go on
    // describing files that are gone.
    GloablVersionTool::localVersionInfo = manager()->localVersionInfo;

    manager()->ClearFolder();
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_EQ(Slurp(outside / "keep.txt"), "keep");  // the link went, not what it points at
    EXPECT_EQ(manager()->localVersionInfo, nullptr);
    EXPECT_EQ(GloablVersionTool::localVersionInfo, nullptr);

    // A missing data folder is accepted without an error line, and it is not created again.
    fs::remove_all(data);
    manager()->ClearFolder();  // no folder: nothing to do
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

/// Counts fixed steps, for comparing with the manager's fixed-step callback.
class FixedProbe : public Engine::Behaviour {
public:
    int steps = 0;

protected:
    void FixedUpdate() override { ++steps; }
};

TEST_F(UpdateServicesTest, FixedUpdateCallBackRunsOnEveryFixedStep) {
    // The number of fixed steps in a frame depends on the step length, so the callback is compared
    // with a probe in the same run and not with a fixed number.
    auto* probe = Engine::SceneObject::Create("probe")->AddComponent<FixedProbe>();
    int first = 0;
    int second = 0;
    manager()->AddFixedUpdateCallBack([&] { ++first; });
    runtime.StepFrames(3, 0.1f);
    EXPECT_GT(probe->steps, 3);
    EXPECT_EQ(first, probe->steps);

    manager()->AddFixedUpdateCallBack([&] { ++second; });  // replaces the first
    const int before = probe->steps;
    runtime.StepFrames(2, 0.1f);
    EXPECT_EQ(second, probe->steps - before);
    // The first callback stays at the count it had when it was replaced: there is one slot, not a
    // list.
    EXPECT_EQ(first, before);
}

/// A boot component stand-in.
class BootStub : public Engine::Behaviour, public Orvane::IGameLaunch {
public:
    int restarts = 0;
    bool finished = false;
    // The count goes up at the start and the flag is set one frame later. The case can so tell a
    // restart that ran to its end from one that was only started.
    Engine::Task Restar() override {
        ++restarts;
        co_await Engine::NextFrame{};
        finished = true;
    }
};

// The manager sits on a child object and finds the boot component on its parent through
// IGameLaunch. That component is added first, so it is there when the manager is created.
TEST_F(UpdateServicesTest, RestarRunsTheBootRestartFoundOnTheParent) {
    Engine::SceneObject* bootObject = Engine::SceneObject::Create("GameLaunch");
    auto* boot = bootObject->AddComponent<BootStub>();
    Engine::SceneObject* child = Engine::SceneObject::Create("UpdateManager", bootObject->transform());
    auto* m = child->AddComponent<UpdateManager>();
    // Makes sure that this hand-made manager is the one in use before its Restar is tried.
    ASSERT_EQ(UpdateManager::Instance(), m);
    EXPECT_EQ(m->gameLaunch.Get(), boot);

    m->inLobby = true;
    m->Restar();
    EXPECT_FALSE(m->inLobby);
    EXPECT_EQ(log.Count(LogLevel::Info, "update manager Restar"), 1u);
    // Restar returns before the boot's task is over, so frames have to be stepped until it ends.
    ASSERT_TRUE(StepUntil([&] { return boot->finished; }));
    EXPECT_EQ(boot->restarts, 1);
}

// The fixture's manager has no boot component to find, and asking for a restart must then end in
// one error line.
TEST_F(UpdateServicesTest, RestarWithoutBootComponentIsAnErrorLine) {
    manager()->Restar();
    EXPECT_EQ(log.Count(LogLevel::Error, "update manager Restar: no boot component to restart"), 1u);
}

TEST_F(UpdateServicesTest, QuitAppAsksTheRunLoopToEnd) {
    manager()->QuitApp();
    EXPECT_TRUE(runtime.quitRequested());
}

// A game's downloader is created on its first check and kept in downLoadDict together with its
// receiver. Each check by list then runs the downloaders registered so far, in the order they were
// added.
TEST_F(UpdateServicesTest, SubGameDownloadersAreRegisteredOnceAndCheckedInOrder) {
    auto remote = std::make_shared<VersionInfo>();
    remote->version = "1.0.2";
    remote->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>("game_fruit/a", "m", 10, "1.0.2"));
    // A game's script files lie below luabytes/ and belong to it just the same, so this entry
    // gives game_keno its 5 bytes.
    remote->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>("luabytes/game_keno/b", "m", 5, "1.0.2"));
    manager()->remoteVersionInfo = remote;
    manager()->localVersionInfo = std::make_shared<VersionInfo>();

    std::vector<std::pair<std::string, std::uint64_t>> first;
    std::vector<std::pair<std::string, std::uint64_t>> second;
    manager()->StartCheckGameUpdate({"game_fruit"}, [&](const std::string& g, std::uint64_t s) { first.emplace_back(g, s); });
    EXPECT_EQ(first, (std::vector<std::pair<std::string, std::uint64_t>>{{"game_fruit", 10}}));

    // game_fruit is already registered, so it keeps its first receiver although a new one is
    // passed. That is why second gets only game_keno.
    manager()->StartCheckGameUpdate({"game_keno", "game_fruit"},
                                    [&](const std::string& g, std::uint64_t s) { second.emplace_back(g, s); });
    // The earlier game is checked again, first, and reports to its own receiver.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, (std::vector<std::pair<std::string, std::uint64_t>>{{"game_keno", 5}}));
    // Checked before the lookups below, since operator[] on a map adds an entry for a missing key.
    ASSERT_EQ(manager()->downLoadDict.size(), 2u);
    EXPECT_EQ(manager()->downLoadDict["game_fruit"]->transform()->parent(), manager()->transform());
    EXPECT_EQ(manager()->downLoadDict["game_fruit"]->sceneObject()->name(), "game_fruit");

    // The null receiver leaves the earlier one in place: second grows from 1 to 2, while first
    // stays at 2 because game_fruit is not checked.
    manager()->StartCheckOneGameUpdate("game_keno", nullptr);  // only that one
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);

    bool called = false;
    // A game without a downloader is ignored: none is created for it, and the completion receiver
    // is not called.
    manager()->StartDownLoadGame("game_unknown", nullptr, [&](const std::string&, bool) { called = true; });
    runtime.StepFrames(2, 0.02f);
    EXPECT_FALSE(called);
    EXPECT_EQ(manager()->downLoadDict.size(), 2u);
}

// With the simulation switch on, each game reports 0 bytes in the order asked, and no downloader
// is created. No manifests are set up here, so the answer does not depend on them.
TEST_F(UpdateServicesTest, SimulationReportsNothingToDownload) {
    Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    std::vector<std::pair<std::string, std::uint64_t>> got;
    manager()->StartCheckGameUpdate({"game_a", "game_b"},
                                    [&](const std::string& g, std::uint64_t s) { got.emplace_back(g, s); });
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{{"game_a", 0}, {"game_b", 0}}));
    EXPECT_TRUE(manager()->downLoadDict.empty());
}

// Each member gets a value first, since an empty one would pass without Dispose doing anything.
// The queue holds an entry and must end up unset, not merely empty.
TEST_F(UpdateServicesTest, DisposeDropsCallbacksManifestsAndQueue) {
    UpdateManager* m = manager();
    m->downloadProgress = [](std::uint64_t, std::uint64_t) {};
    m->OnUpdateError = [](EUpdateError) {};
    m->OnUpdateSuccess = [] {};
    m->OnIsNeedUpdate = [](bool, std::string, std::uint64_t, EUpdateError) {};
    m->localVersionInfo = std::make_shared<VersionInfo>();
    m->remoteVersionInfo = std::make_shared<VersionInfo>();
    m->needDownLoadQueue = Orvane::VersionFileQueue{std::make_shared<Orvane::VersionFileInfo>()};
    m->Dispose();
    EXPECT_FALSE(m->downloadProgress);
    EXPECT_FALSE(m->OnUpdateError);
    EXPECT_FALSE(m->OnUpdateSuccess);
    EXPECT_FALSE(m->OnIsNeedUpdate);
    EXPECT_EQ(m->localVersionInfo, nullptr);
    EXPECT_EQ(m->remoteVersionInfo, nullptr);
    EXPECT_FALSE(m->needDownLoadQueue.has_value());
}

}  // namespace
