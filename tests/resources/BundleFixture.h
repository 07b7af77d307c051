#pragma once
// Fixture of the asset bundle manager tests: a fresh runtime, a temporary bundle folder
// that LoadABPath points at, small bundle files written with libzip, and a clean manager
// before and after every test.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "resources/AssetBundleMgr.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace ResourcesTest {

/// Writes a zip archive of (entry name, bytes); throws when libzip fails.
inline void WriteZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::create_directories(file.parent_path());
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error),
                                                            &zip_discard);
    if (!archive) throw std::runtime_error("zip_open failed for " + file.string());
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        if (!source) throw std::runtime_error("zip_source_buffer failed");
        if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            throw std::runtime_error("zip_file_add failed for " + name);
        }
    }
    // The buffers must live until the archive is written.
    if (zip_close(archive.get()) != 0) throw std::runtime_error("zip_close failed for " + file.string());
    archive.release();
}

/// JSON string literal of plain test text (no characters that need escaping).
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class BundleTest : public EngineTest::RuntimeTest {
protected:
    using Mgr = Orvane::AssetBundleMgr;

    BundleTest() {
        Clean();
        Mgr::LoadABPath = folder.path().string();
    }
    ~BundleTest() override {
        Clean();
        Mgr::LoadABPath.clear();
    }

    /// Writes bundle `name` holding one text asset per (asset name, text); asset paths are
    /// "assets/<name>/<asset>.txt".
    void WriteBundle(const std::string& name, const std::vector<std::pair<std::string, std::string>>& texts) {
        std::string index = "{\"name\": " + Quoted(name) + ", \"assets\": [";
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string entry = "data/" + texts[i].first + ".txt";
            if (i) index += ", ";
            index += "{\"path\": " + Quoted("assets/" + name + "/" + texts[i].first + ".txt") +
                     ", \"kind\": \"text\", \"entry\": " + Quoted(entry) + "}";
            entries.emplace_back(entry, texts[i].second);
        }
        index += "]}";
        entries.emplace_back("bundle.json", index);
        WriteZip(folder.path() / name, entries);
    }

    /// Writes the build manifest bundle: bundle name -> direct dependencies.
    void WriteManifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
        std::string json = "{\"bundles\": {";
        for (std::size_t i = 0; i < bundles.size(); ++i) {
            if (i) json += ", ";
            json += Quoted(bundles[i].first) + ": [";
            for (std::size_t d = 0; d < bundles[i].second.size(); ++d)
                json += (d ? ", " : "") + Quoted(bundles[i].second[d]);
            json += "]";
        }
        json += "}}";
        const std::string index =
            "{\"name\": \"manifest\", \"assets\": [{\"path\": \"assetbundlemanifest\", \"kind\": \"manifest\", "
            "\"entry\": \"assetbundlemanifest.json\"}]}";
        WriteZip(folder.path() / "manifest", {{"assetbundlemanifest.json", json}, {"bundle.json", index}});
    }

    /// Writes the manifest and initializes the manager with it.
    void Initialize(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
        WriteManifest(bundles);
        Mgr::Initialize();
        ASSERT_TRUE(Mgr::m_AssetBundleManifest) << "manifest did not load";
    }

    /// The requesters recorded on `name`'s record; {"<none>"} when it is not registered.
    static std::vector<std::string> Requesters(const std::string& name) {
        const auto record = Mgr::GetLoadedAssetBundle(name);
        if (!record) return {"<none>"};
        return record->GetRequestersName();
    }

    static std::vector<std::string> RegisteredNames() {
        std::vector<std::string> names;
        for (const auto& [name, record] : Mgr::LoadedAssetBundles()) names.push_back(name);
        return names;
    }

    static std::string Text(Engine::TextAsset* asset) { return asset ? asset->text() : "<none>"; }

    /// Waits until every pending request reports done (bounded by wall time), without
    /// pumping the manager: the next pump then finishes them all in one frame.
    static void WaitForRequests() {
        const bool done = TestSupport::WaitUntil([] {
            bool allDone = true;
            for (const auto& operation : Mgr::m_InProgressOperations) allDone = allDone && operation->IsDone();
            return allDone;
        });
        ASSERT_TRUE(done) << "bundle requests did not finish";
    }

    /// Pumps frames until nothing is pending (bounded by wall time); the progress lines are
    /// swallowed.
    void PumpUntilIdle() {
        Engine::ScopedLogCapture quiet;
        const bool idle = TestSupport::StepUntil([] { return Mgr::m_InProgressOperations.empty(); }, [this] {
            runtime.Step(0.016f);
            Mgr::Update();
        });
        ASSERT_TRUE(idle) << "asynchronous loads did not finish";
    }

    TestSupport::TempDir folder{"orvane-abmgr"};

private:
    static void Clean() {
        Mgr::DropPending();
        Mgr::Reset();
        Mgr::SimulateAssetBundleInEditor = false;
    }
};

}  // namespace ResourcesTest
