#pragma once
// Shared pieces of the update manager tests: a content server on 127.0.0.1 (from the
// download tests), config.txt and manifest writers, and a check runner that steps the
// engine until the receiver has spoken.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "boot/EUpdateError.h"
#include "boot/GloablVersionTool.h"
#include "boot/UpdateManager.h"
#include "boot/VersionInfo.h"
#include "resources/AssetBundleMgr.h"

namespace UpdateTest {

using namespace BootTest;
using DownloadTest::ContentServer;
using DownloadTest::Md5;
using Orvane::EUpdateError;
using Orvane::GloablVersionTool;
using Orvane::UpdateManager;
using Orvane::VersionInfo;

/// What a check reported.
struct CheckResult {
    bool needUpdate = false;
    std::string version;
    std::uint64_t size = 0;
    EUpdateError error = EUpdateError::None;
};

/// One line of a manifest text.
struct Line {
    std::string path;
    std::string bytes;
    std::string version = "1.0.2";
};

inline std::string ManifestText(const std::string& version, const std::vector<Line>& lines) {
    std::string text = version + "\n";
    for (const Line& l : lines)
        text += l.path + "," + Md5(l.bytes) + "," + std::to_string(l.bytes.size()) + "," + l.version + "\n";
    return text;
}

class UpdateFixture : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        ASSERT_TRUE(server.listening());
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        GloablVersionTool::localVersionInfo.reset();
        GloablVersionTool::remoteVersionInfo.reset();
        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }

    UpdateManager* manager() { return UpdateManager::Instance(); }

    void WriteConfig(const std::string& json) { Put(package / "config.txt", json); }
    /// A remote-mode configuration for this test's server and `channel`.
    std::string RemoteConfig(int channel = 7) const {
        return R"({"channel": )" + std::to_string(channel) + R"(, "version": "1.0.0", "gameParam": "all", "updateUrl": ")" +
               server.Url() + R"("})";
    }

    /// Runs LoadConfig on the manager until its callback; false when it never came.
    bool LoadConfig() {
        bool done = false;
        manager()->StartTask(manager()->LoadConfig([&] { done = true; }));
        return StepUntil([&] { return done; });
    }

    /// Runs one check to its report; none when nothing was reported.
    std::optional<CheckResult> Check() {
        std::optional<CheckResult> got;
        manager()->StartCheckUpdate([&](bool need, std::string version, std::uint64_t size, EUpdateError error) {
            got = CheckResult{need, std::move(version), size, error};
        });
        if (!StepUntil([&] { return got.has_value(); })) return std::nullopt;
        return got;
    }

    static std::string Root() { return "/version/Android"; }
    /// Serves the version list and the manifest of `version`.
    void Publish(const std::string& list, const std::string& version, const std::string& manifest) {
        server.Serve(Root() + "/version.txt", list);
        server.Serve(Root() + "/" + version + "/versions.csv", manifest);
    }
    /// Serves the files of `lines` under their version folders.
    void ServeFiles(const std::vector<Line>& lines) {
        for (const Line& l : lines) server.Serve(Root() + "/" + l.version + "/" + l.path, l.bytes);
    }
    /// Puts the files of `lines` in the data folder with their manifest.
    void HaveLocally(const std::string& version, const std::vector<Line>& lines) {
        for (const Line& l : lines) Put(data / l.path, l.bytes);
        Put(data / "versions.csv", ManifestText(version, lines));
    }

    Engine::ScopedLogCapture log;
    ContentServer server;
};

}  // namespace UpdateTest
