#pragma once
// Shared pieces of the boot-sequence tests: a package folder with real bundle files (the
// demo's loading-screen template, a bundle manifest, a "start" script bundle whose
// GameMain.Start leaves a marker), the first scene of the app (UI root with a canvas
// scaler, the boot object with GameLaunch and the update manager as its child), and a
// recorder of the progress bar's values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "LoadingTestSupport.h"
#include "UpdateManagerTestSupport.h"
#include "boot/BootScene.h"
#include "boot/BootTypes.h"
#include "boot/GameLaunch.h"
#include "boot/PathAndName.h"
#include "boot/UIInitLoading.h"
#include "boot/UpdateManager.h"
#include "engine/core/SceneObject.h"
#include "resources/BundleFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Slider.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"

namespace LaunchTest {

using namespace UpdateTest;
using Orvane::GameLaunch;
using Orvane::LuaManager;
using Orvane::UIInitLoading;

using ResourcesTest::WriteZip;

/// The loading-screen bundle: the demo's template with its root renamed to `rootName`
/// (which tells copies apart), its art left out.
inline void WriteLoadingBundle(const fs::path& file, const std::string& rootName) {
    std::string json = LoadingTest::Slurp(LoadingTest::LoadingSource() / "uiinitloading.template.json");
    const std::string root = "\"name\": \"uiinitloading\"";
    const auto at = json.find(root);
    if (at == std::string::npos) throw std::runtime_error("demo loading template has no root name");
    json.replace(at, root.size(), "\"name\": \"" + rootName + "\"");
    const std::string index =
        R"({"name": "uiinitloading", "assets": [{"path": "assets/loading/uiinitloading.template", "kind": "template", )"
        R"("entry": "assets/loading/uiinitloading.template"}]})";
    WriteZip(file, {{"assets/loading/uiinitloading.template", json}, {"bundle.json", index}});
}

/// The bundle manifest listing the start script bundle.
inline void WriteBundleManifest(const fs::path& file) {
    const std::string json = R"({"bundles": {"luabytes/start": []}})";
    const std::string index =
        R"({"name": "manifest", "assets": [{"path": "assetbundlemanifest", "kind": "manifest", )"
        R"("entry": "assetbundlemanifest.json"}]})";
    WriteZip(file, {{"assetbundlemanifest.json", json}, {"bundle.json", index}});
}

/// The start script bundle: GameMain.Start(param) defines the global function
/// `marker` .. "_" .. param, which the test looks up.
inline void WriteStartBundle(const fs::path& file, const std::string& marker = "Started") {
    const std::string script = "GameMain = {}\nfunction GameMain.Start(param) _G[\"" + marker +
                               "_\" .. tostring(param)] = function() end end\n";
    const std::string asset = "assets/luabytes/Start/Lua/GameMain.lua.bytes";
    const std::string index = R"({"name": "luabytes/start", "assets": [{"path": ")" + asset +
                              R"(", "kind": "text", "entry": "scripts/gamemain"}]})";
    WriteZip(file, {{"scripts/gamemain", script}, {"bundle.json", index}});
}

/// A copy-list entry as FileInfos.txt holds it.
inline std::string CopyEntry(const std::string& path, const std::string& pathName) {
    return R"({"path": ")" + path + R"(", "pathName": ")" + pathName + R"("})";
}

class LaunchFixture : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        RegisterBootTypes();
        Clean();
    }
    void TearDown() override {
        if (LuaManager* lua = LuaManager::CurrentInstance()) lua->Reset();
        Clean();
        UpdateFixture::TearDown();
    }
    static void Clean() {
        Orvane::AssetBundleMgr::DropPending();
        Orvane::AssetBundleMgr::Reset();
        Orvane::AssetBundleMgr::LoadABPath.clear();
        LuaManager::abDict.clear();
    }

    /// The content a package ships: loading screen, bundle manifest, start scripts, the
    /// package manifest (version 1.0.0) and a copy list naming everything but the loading
    /// screen; config.txt in package mode unless `config` says otherwise.
    void WritePackage(const std::string& config = R"({"version": "1.0.0", "gameParam": "local"})") {
        WriteLoadingBundle(package / "uiinitloading", "FromPackage");
        WriteBundleManifest(package / "manifest");
        WriteStartBundle(package / "luabytes" / "start");
        Put(package / "versions.csv",
            ManifestText("1.0.0", {{"manifest", Slurp(package / "manifest"), "1.0.0"},
                                   {"luabytes/start", Slurp(package / "luabytes" / "start"), "1.0.0"}}));
        Put(package / "FileInfos.txt", "[" + CopyEntry("", "manifest") + ", " +
                                           CopyEntry("luabytes", "luabytes/start") + ", " +
                                           CopyEntry("", "versions.csv") + "]");
        WriteConfig(config);
    }

    /// The first scene; GameLaunch starts with the next frame.
    void MakeScene() {
        const Orvane::BootScene scene = Orvane::CreateBootScene();
        scaler = scene.scaler;
        scaler->matchWidthOrHeight = 0.7f;  // the boot sets it to 0
        launch = scene.launch;
        ASSERT_EQ(scene.updateManager->gameLaunch.Get(), launch);
    }

    /// Records every value the progress bar takes, once the screen exists.
    void RecordProgress() {
        ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(launch->uiLoading); }));
        Engine::Slider* slider = launch->uiLoading->slider.Get();
        ASSERT_NE(slider, nullptr);
        slider->onValueChanged().AddListener([this](float v) { progress.push_back(v); });
    }

    /// Whether GameMain.Start ran with `param` in the current script environment.
    static bool StartedWith(const std::string& param, const std::string& marker = "Started") {
        LuaManager* lua = LuaManager::CurrentInstance();
        return lua != nullptr && lua->luaEnv && static_cast<bool>(lua->GetGlobalFunction(marker + "_" + param));
    }

    /// Position of the first log line holding `text`; -1 when there is none.
    long LineOf(std::string_view text) {
        const auto entries = log.Sink().Entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].message.find(text) != std::string::npos) return static_cast<long>(i);
        return -1;
    }

    Engine::CanvasScaler* scaler = nullptr;
    GameLaunch* launch = nullptr;
    std::vector<float> progress;
};

}  // namespace LaunchTest
