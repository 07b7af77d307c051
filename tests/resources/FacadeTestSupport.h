#pragma once
// Fixtures of the resources facade tests: bundles holding a texture, a sprite, a sound,
// a text, an object template and scenes (written with libzip, pictures encoded with
// stb_image_write); the facade on a fresh runtime with the asset bundle manager pumped
// once per frame, as the boot component does; and, for the images by URL, a runtime
// with a data folder and an HTTP server on 127.0.0.1.
#include <httplib.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BundleFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"
#include "resources/ResourcesTypes.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace ResourcesTest {

namespace detail {
inline void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace detail

/// A width x height PNG, every pixel the same RGBA colour.
inline std::string Png(int width, int height, std::uint8_t r = 200, std::uint8_t g = 10, std::uint8_t b = 10) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    std::string out;
    if (!stbi_write_png_to_func(&detail::AppendBytes, &out, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("PNG encoding failed");
    return out;
}

/// A mono 16-bit PCM WAV of a few samples.
inline std::string Wav() {
    const std::vector<int> samples{0, 1000, -1000, 0};
    std::string data;
    for (int v : samples) detail::PutLe(data, static_cast<std::uint16_t>(v), 2);
    std::string w = "RIFF";
    detail::PutLe(w, static_cast<std::uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    detail::PutLe(w, 16, 4);
    detail::PutLe(w, 1, 2);
    detail::PutLe(w, 1, 2);
    detail::PutLe(w, 8000, 4);
    detail::PutLe(w, 16000, 4);
    detail::PutLe(w, 2, 2);
    detail::PutLe(w, 16, 2);
    w += "data";
    detail::PutLe(w, static_cast<std::uint32_t>(data.size()), 4);
    return w + data;
}

/// Pumps the asset bundle manager once per frame, like the boot component.
class Pump : public Engine::Behaviour {
protected:
    void Update() override { Orvane::AssetBundleMgr::Update(); }
};

/// The facade on a fresh runtime, with a bundle folder and a quiet log.
class FacadeTest : public BundleTest {
protected:
    using RM = Orvane::ResourcesManager;

    FacadeTest() {
        RegisterResourcesTypes();
        Engine::SceneObject::Create("Pump")->AddComponent<Pump>();
        rm = RM::Instance();
    }
    ~FacadeTest() override {
        RM::luaModuleLoader = nullptr;
        RM::luaModuleUnloader = nullptr;
    }

    /// Writes bundle `name` with the assets "atlas" (a 4x2 texture), "icon" (a 2x2 sprite
    /// of it), "click" (a sound), "note" (text "hello"), "panel" (a template of an object
    /// "Panel" with a child "Label") and one scene per name in `scenes` (each with a root
    /// object "<scene>Root").
    void WriteAssetBundle(const std::string& name, const std::vector<std::string>& scenes = {}) {
        const std::string prefix = "assets/" + name + "/";
        std::string index = "{\"name\": " + Quoted(name) + ", \"assets\": [" +
                            "{\"path\": " + Quoted(prefix + "atlas.png") +
                            ", \"kind\": \"texture\", \"entry\": \"atlas.png\"}, " +
                            "{\"path\": " + Quoted(prefix + "icon.png") +
                            ", \"kind\": \"sprite\", \"entry\": \"atlas.png\", \"texture\": " +
                            Quoted(prefix + "atlas.png") + ", \"rect\": [0, 0, 2, 2]}, " +
                            "{\"path\": " + Quoted(prefix + "click.wav") +
                            ", \"kind\": \"sound\", \"entry\": \"click.wav\"}, " +
                            "{\"path\": " + Quoted(prefix + "note.txt") +
                            ", \"kind\": \"text\", \"entry\": \"note.txt\"}, " +
                            "{\"path\": " + Quoted(prefix + "panel.prefab") +
                            ", \"kind\": \"template\", \"entry\": \"panel.json\"}";
        std::vector<std::pair<std::string, std::string>> entries{
            {"atlas.png", Png(4, 2)},
            {"click.wav", Wav()},
            {"note.txt", "hello"},
            {"panel.json", R"({"name": "Panel", "children": [{"name": "Label"}]})"},
        };
        for (const std::string& scene : scenes) {
            index += ", {\"path\": " + Quoted(prefix + scene + ".scene") + ", \"kind\": \"scene\", \"entry\": " +
                     Quoted(scene + ".json") + "}";
            entries.emplace_back(scene + ".json", "{\"roots\": [{\"name\": " + Quoted(scene + "Root") + "}]}");
        }
        index += "]}";
        entries.emplace_back("bundle.json", index);
        WriteZip(folder.path() / name, entries);
    }

    /// Steps frames until `done()` holds; false after TestSupport::kPatience of wall time.
    bool StepUntil(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [this] { runtime.Step(0.016f); });
    }

    Engine::ScopedLogCapture log;
    RM* rm = nullptr;
};

/// An HTTP server on an ephemeral port of 127.0.0.1, serving in a background thread:
///   /pic/<n>   200, a PNG of n x 1 pixels      /junk   200, bytes that are no picture
///   /fail      404                              every request is counted per path
class PictureServer {
public:
    PictureServer() {
        server_.Get(R"(/pic/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            gate.Pass();
            ++pictureHits;
            res.set_content(Png(std::stoi(req.matches[1].str()), 1), "image/png");
        });
        server_.Get("/junk", [this](const httplib::Request&, httplib::Response& res) {
            ++junkHits;
            res.set_content("these bytes are not a picture", "application/octet-stream");
        });
        server_.Get("/fail", [this](const httplib::Request&, httplib::Response& res) {
            ++failHits;
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // One request per connection: no idle keep-alive connection delays stop().
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the picture server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        if (!TestSupport::WaitUntil([this] { return server_.is_running(); }))
            throw std::runtime_error("the picture server did not start");
    }
    ~PictureServer() {
        gate.Resume();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits() const { return pictureHits + junkHits + failHits; }

    TestSupport::AnswerGate gate;  // holds the /pic answers while paused
    std::atomic<int> pictureHits{0};
    std::atomic<int> junkHits{0};
    std::atomic<int> failHits{0};

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

/// A runtime with its own data folder, the facade on it, and the picture server.
class ImageTest : public ::testing::Test {
protected:
    using RM = Orvane::ResourcesManager;

    ImageTest() {
        RegisterResourcesTypes();
        rm = RM::Instance();
    }

    static Engine::RuntimeOptions Options(const std::filesystem::path& dataFolder) {
        Engine::RuntimeOptions options;
        options.dataFolder = dataFolder;
        options.randomSeed = 1234;
        return options;
    }

    std::filesystem::path PictureFile(const std::string& name) const { return data.path() / name; }

    /// Steps frames until `done()` holds; false after TestSupport::kPatience of wall time.
    bool StepUntil(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [this] { runtime.Step(0.016f); });
    }

    TestSupport::TempDir data{"orvane-images"};
    PictureServer server;
    Engine::Runtime runtime{Options(data.path())};
    Engine::ScopedLogCapture log;
    RM* rm = nullptr;
};

}  // namespace ResourcesTest
