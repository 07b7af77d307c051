#pragma once
// Shared pieces of the download tests: a content server on 127.0.0.1 whose files can be
// told to fail, send wrong bytes or work, and a fixture that builds manifests and steps
// the engine until a condition holds.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BootTestSupport.h"
#include "boot/DownloadContext.h"
#include "boot/GloablVersionTool.h"
#include "boot/VersionInfo.h"
#include "engine/core/Log.h"
#include "foundation/FileTool.h"

namespace DownloadTest {

using namespace BootTest;
using Orvane::VersionFileInfo;
using Orvane::VersionFileInfoPtr;
using Orvane::VersionInfo;

inline std::string Md5(std::string_view bytes) {
    return FileTool::GetMD5Hash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

/// How the server answers a file: `failFirst` requests get a 500 page, the next
/// `wrongFirst` get other bytes, and after that the content (for ever 500 when `broken`).
/// Every answer carries an ETag and "Accept-Ranges: bytes" and honours a range; the first
/// `cutFirst` full answers break off after half the content; `pauseMs` sends the content
/// in 10 pieces with that pause before each.
struct Behaviour {
    int failFirst = 0;
    int wrongFirst = 0;
    bool broken = false;
    int cutFirst = 0;
    int pauseMs = 0;
};

/// Serves files under "/<anything>" from a table; counts requests per path. Between
/// gate.Pause() and gate.Resume() requests wait unanswered (TestSupport::AnswerGate).
class ContentServer {
public:
    ContentServer() {
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            gate.Pass();
            std::lock_guard lock(mutex_);
            const std::string path = "/" + req.matches[1].str();
            const int hit = hits_[path]++;
            const auto file = files_.find(path);
            if (file == files_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            const Behaviour& b = file->second.behaviour;
            hitTimes_[path].push_back(std::chrono::steady_clock::now());
            ranges_[path].push_back(req.get_header_value("Range"));
            res.set_header("ETag", "\"" + Md5(file->second.content) + "\"");
            res.set_header("Accept-Ranges", "bytes");
            if (b.broken || hit < b.failFirst) {
                res.status = 500;
                res.set_content("server broke", "text/plain");
            } else if (hit < b.failFirst + b.wrongFirst) {
                res.set_content(file->second.content + "?", "application/octet-stream");
            } else if (!req.has_header("Range") && cuts_[path]++ < b.cutFirst) {
                const std::string content = file->second.content;
                res.set_content_provider(content.size(), "application/octet-stream",
                                         [content](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             if (offset > 0) return false;  // the connection breaks
                                             sink.write(content.data(), content.size() / 2);
                                             return true;
                                         });
            } else if (b.pauseMs > 0 && !req.has_header("Range")) {
                const std::string content = file->second.content;
                const int pause = b.pauseMs;
                res.set_content_provider(content.size(), "application/octet-stream",
                                         [content, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             const std::size_t piece = std::max<std::size_t>(1, content.size() / 10);
                                             std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                                             const std::size_t n = std::min(piece, content.size() - offset);
                                             return sink.write(content.data() + offset, n);
                                         });
            } else {
                res.set_content(file->second.content, "application/octet-stream");  // ranges applied by httplib
            }
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        if (!TestSupport::WaitUntil([this] { return server_.is_running(); })) port_ = -1;
    }
    ~ContentServer() {
        gate.Resume();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool listening() const { return port_ > 0; }
    TestSupport::AnswerGate gate;
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// Serves `content` at `path` (which starts with '/') and resets its request count.
    void Serve(const std::string& path, std::string content, Behaviour behaviour = {}) {
        std::lock_guard lock(mutex_);
        files_[path] = {std::move(content), behaviour};
        hits_[path] = 0;
        cuts_[path] = 0;
        hitTimes_[path].clear();
        ranges_[path].clear();
    }
    /// When each request for `path` arrived.
    std::vector<std::chrono::steady_clock::time_point> HitTimes(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hitTimes_[path];
    }
    /// The Range header of each request for `path` ("" when none).
    std::vector<std::string> Ranges(const std::string& path) {
        std::lock_guard lock(mutex_);
        return ranges_[path];
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    int TotalHits() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [path, n] : hits_) total += n;
        return total;
    }

private:
    struct File {
        std::string content;
        Behaviour behaviour;
    };
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, File> files_;
    std::map<std::string, int> hits_;
    std::map<std::string, int> cuts_;
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> hitTimes_;
    std::map<std::string, std::vector<std::string>> ranges_;
};

/// One content file of a test: its manifest entry and its bytes.
struct Content {
    std::string path;
    std::string bytes;
    std::string version = "1.0.2";
    Behaviour behaviour = {};
};

class DownloadFixture : public BootFixture {
protected:
    static constexpr const char* kLatest = "1.0.2";

    void SetUp() override {
        BootFixture::SetUp();
        ASSERT_TRUE(server.listening());
        Orvane::GloablVersionTool::localVersionInfo = std::make_shared<VersionInfo>();
        Orvane::GloablVersionTool::localVersionInfo->version = "1.0.1";
        Orvane::GloablVersionTool::remoteVersionInfo = std::make_shared<VersionInfo>();
        Orvane::GloablVersionTool::remoteVersionInfo->version = kLatest;
    }
    void TearDown() override {
        Orvane::GloablVersionTool::localVersionInfo.reset();
        Orvane::GloablVersionTool::remoteVersionInfo.reset();
    }

    std::string Root() const { return server.Url("/version/Android"); }
    /// The server address of a content file of version `version`.
    static std::string ServerPath(const std::string& version, const std::string& path) {
        return "/version/Android/" + version + "/" + path;
    }

    /// Lists `c` in the latest manifest and serves it.
    VersionFileInfoPtr Publish(const Content& c) {
        auto entry = std::make_shared<VersionFileInfo>(c.path, Md5(c.bytes), c.bytes.size(), c.version);
        remote()->AddFileInfo(entry);
        server.Serve(ServerPath(c.version.empty() ? kLatest : c.version, c.path), c.bytes, c.behaviour);
        return entry;
    }
    /// Puts `bytes` in the data folder and lists them in the local manifest.
    void Have(const std::string& path, const std::string& bytes, const std::string& version = "1.0.1") {
        Put(data / path, bytes);
        local()->AddFileInfo(std::make_shared<VersionFileInfo>(path, Md5(bytes), bytes.size(), version));
    }

    Orvane::DownloadContext Context() const {
        Orvane::DownloadContext c;
        c.platformRoot = Root();
        c.latestVersion = kLatest;
        c.packageFolder = package;
        c.dataFolder = data;
        c.localVersionInfo = local();
        c.remoteVersionInfo = remote();
        c.openLog = true;
        return c;
    }

    static const std::shared_ptr<VersionInfo>& local() { return Orvane::GloablVersionTool::localVersionInfo; }
    static const std::shared_ptr<VersionInfo>& remote() { return Orvane::GloablVersionTool::remoteVersionInfo; }

    /// The data folder's manifest as written, or null.
    std::shared_ptr<VersionInfo> WrittenManifest() const {
        if (!fs::exists(data / "versions.csv")) return nullptr;
        return VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
    }
    /// Every file that the written manifest lists has the listed MD5.
    ::testing::AssertionResult ManifestMatchesFiles() const {
        const auto manifest = WrittenManifest();
        if (!manifest) return ::testing::AssertionSuccess();
        for (const VersionFileInfoPtr& e : manifest->infoList) {
            const std::string md5 = FileTool::GetFileMd5((data / e->path).string());
            if (md5 != e->md5) return ::testing::AssertionFailure() << e->path << " is not what versions.csv lists";
        }
        return ::testing::AssertionSuccess();
    }

    /// Steps frames of `dt` seconds until `done` holds, calling `each` after every frame;
    /// false when it still does not after TestSupport::kPatience of wall time (a safety net,
    /// not a timing check; retry waits take real time).
    bool Run(const std::function<bool()>& done, float dt = 0.02f, const std::function<void()>& each = {}) {
        return TestSupport::StepUntil(done, [&] {
            runtime.Step(dt);
            if (each) each();
        });
    }

    /// Makes `folder` read-only; false when that does not stop writes (running as root).
    static bool MakeReadOnly(const fs::path& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        return ::access(folder.c_str(), W_OK) != 0;
    }
    static void MakeWritable(const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); }

    Engine::ScopedLogCapture log;
    ContentServer server;
};

/// Checks that reported byte counts never fall and end at `total`.
inline ::testing::AssertionResult Monotone(const std::vector<std::uint64_t>& seen, std::uint64_t total) {
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i] < seen[i - 1]) return ::testing::AssertionFailure() << "progress fell at report " << i;
    if (seen.empty() || seen.back() != total)
        return ::testing::AssertionFailure() << "progress did not end at " << total;
    return ::testing::AssertionSuccess();
}

}  // namespace DownloadTest
