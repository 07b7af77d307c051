// Many parallel GETs: 2,000 files of 50 KB from one local HTTP server, all started at
// once, fetched by the engine's web requests (frames stepped until every request is
// done) and, in the same run and from the same server, by
//   curl --parallel --parallel-max 64 -K <config>
// with the same 2,000 URLs. Each iteration runs both clients, alternating which goes
// first; the benchmark's time is the engine's (mean), and the counters give the median
// times of both and ratio = engine / curl of the medians (the target is <= 1.25).
//
// Both sides are timed alike, by the server: from the moment the first request of a run
// arrives to the moment the last byte of the last response is handed to the socket
// (engine_ms, curl_ms, ratio). So neither curl's process start nor the engine's runtime
// set-up is in either time; they show in the wall-clock counters (engine_wall_ms,
// curl_wall_ms: from just before the first request to the client's end).
//
// Both clients start cold: the engine gets a fresh Runtime (so a fresh web worker and
// connection cache) per iteration, curl a fresh process.
// The server is cpp-httplib (HTTP/1.1, a thread per connection) in a child process, so
// that its threads share no allocator or scheduler state with the engine's; it has
// enough threads for 64 connections from each client, TCP_NODELAY and a listen backlog
// raised above the packaged library's 5. Bodies are application/octet-stream, so
// neither client gets them compressed. The engine keeps every body in memory until the
// bench has checked it; curl writes them to /dev/null.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebService.h"

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 50 * 1024;
constexpr long kParallel = 64;
constexpr const char* kCurl = "/usr/bin/curl";

using Clock = std::chrono::steady_clock;

// The server's view of one run, in steady-clock nanoseconds (CLOCK_MONOTONIC: the same
// clock in both processes), in memory shared with the server's process.
struct RunWindow {
    std::atomic<std::int64_t> firstRequest{std::numeric_limits<std::int64_t>::max()};
    std::atomic<std::int64_t> lastByte{0};

    void Reset() {
        firstRequest.store(std::numeric_limits<std::int64_t>::max());
        lastByte.store(0);
    }
    /// Seconds from the first request to the last byte; negative when nothing was served.
    double Seconds() const {
        const std::int64_t first = firstRequest.load();
        const std::int64_t last = lastByte.load();
        return last >= first ? static_cast<double>(last - first) / 1e9 : -1.0;
    }
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void StoreMin(std::atomic<std::int64_t>& slot, std::int64_t value) {
    std::int64_t seen = slot.load();
    while (value < seen && !slot.compare_exchange_weak(seen, value)) {
    }
}

void StoreMax(std::atomic<std::int64_t>& slot, std::int64_t value) {
    std::int64_t seen = slot.load();
    while (value > seen && !slot.compare_exchange_weak(seen, value)) {
    }
}

// The HTTP server (in the child process).
class FileServer {
public:
    explicit FileServer(RunWindow* window) : body_(kFileSize, 'x'), window_(window) {
        for (std::size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>('a' + i % 26);
        server_.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(160).release(); };  // httplib owns it
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(100000);
        server_.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenSocket_ = sock;
        });
        server_.Get(R"(/f/(\d+))", [this](const httplib::Request&, httplib::Response& res) {
            StoreMin(window_->firstRequest, NowNs());
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         if (!sink.write(body_.data() + offset, length)) return false;
                                         if (offset + length == body_.size()) StoreMax(window_->lastByte, NowNs());
                                         return true;
                                     });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) ::listen(listenSocket_, SOMAXCONN);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
    }
    ~FileServer() {
        server_.stop();
        thread_.join();
    }
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    int port() const { return port_; }

private:
    std::string body_;
    RunWindow* window_;
    httplib::Server server_;
    socket_t listenSocket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Runs a FileServer in a child process for the lifetime of this object. The child
// serves until the pipe from the parent closes (also when the parent dies).
class ServerProcess {
public:
    ServerProcess() {
        void* shared = ::mmap(nullptr, sizeof(RunWindow), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return;
        window_ = new (shared) RunWindow();
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(stop) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {  // the child: no threads exist before this point
            ::close(ready[0]);
            ::close(stop[1]);
            int port = 0;
            {
                FileServer server(window_);
                port = server.port();
                (void)!::write(ready[1], &port, sizeof port);
                char byte = 0;
                while (port > 0 && ::read(stop[0], &byte, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stopFd_ = stop[1];
        if (pid_ > 0 && ::read(ready[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
        ::close(ready[0]);
    }
    ~ServerProcess() {
        if (stopFd_ >= 0) ::close(stopFd_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        if (window_ != nullptr) ::munmap(window_, sizeof(RunWindow));
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ok() const { return port_ > 0; }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port_) + "/f/" + std::to_string(i); }
    RunWindow& window() const { return *window_; }

private:
    RunWindow* window_ = nullptr;
    pid_t pid_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
};

// Seconds for the engine to fetch every URL; negative when a request failed.
double EngineFetch(const std::vector<std::string>& urls) {
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    const auto begin = Clock::now();
    runtime.web().SetMaxHostConnections(kParallel);
    std::vector<std::shared_ptr<Engine::WebRequest>> requests;
    requests.reserve(urls.size());
    for (const auto& url : urls) {
        requests.push_back(Engine::WebRequest::Get(url));
        requests.back()->Send();
    }
    // Each frame, finished requests are checked and dropped, as a game does once it has
    // used a download.
    bool allGood = true;
    while (!requests.empty()) {
        runtime.Step(1.0f / 60.0f);
        std::erase_if(requests, [&](const std::shared_ptr<Engine::WebRequest>& r) {
            if (!r->IsDone()) return false;
            allGood = allGood && r->result() == Engine::WebRequestResult::Success && r->text().size() == kFileSize;
            return true;
        });
    }
    const std::chrono::duration<double> elapsed = Clock::now() - begin;
    if (!allGood) return -1.0;
    return elapsed.count();
}

// Seconds for curl to fetch every URL of its config file; negative when curl failed.
double CurlFetch(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto begin = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1.0;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1.0;
    const std::chrono::duration<double> elapsed = Clock::now() - begin;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return elapsed.count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void BM_ParallelGets(benchmark::State& state, const ServerProcess* server, std::vector<std::string> curlCommand) {
    if (!server->ok()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    std::vector<std::string> urls;
    for (int i = 0; i < kFiles; ++i) urls.push_back(server->Url(i));

    std::vector<double> engineTimes, curlTimes, engineWall, curlWall;
    bool engineFirst = true;
    // One client's run: its wall time and the server's first-request-to-last-byte window.
    auto measure = [&](auto&& client, std::vector<double>& window, std::vector<double>& wall) {
        server->window().Reset();
        const double seconds = client();
        const double served = server->window().Seconds();
        if (seconds < 0 || served < 0) return false;
        window.push_back(served);
        wall.push_back(seconds);
        return true;
    };
    auto engine = [&] { return EngineFetch(urls); };
    auto curl = [&] { return CurlFetch(curlCommand); };
    for (auto _ : state) {
        bool ok = true;
        if (engineFirst) {
            ok = measure(engine, engineTimes, engineWall) && measure(curl, curlTimes, curlWall);
        } else {
            ok = measure(curl, curlTimes, curlWall) && measure(engine, engineTimes, engineWall);
        }
        engineFirst = !engineFirst;
        if (!ok) {
            state.SkipWithError("a client failed (an engine request or curl)");
            return;
        }
        state.SetIterationTime(engineTimes.back());
    }
    // Medians: a busy machine slows single iterations of either client.
    const double engineMedian = Median(engineTimes);
    const double curlMedian = Median(curlTimes);
    state.counters["engine_ms"] = engineMedian * 1000.0;
    state.counters["curl_ms"] = curlMedian * 1000.0;
    state.counters["ratio"] = engineMedian / curlMedian;
    state.counters["engine_wall_ms"] = Median(engineWall) * 1000.0;
    state.counters["curl_wall_ms"] = Median(curlWall) * 1000.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileSize));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const ServerProcess server;
    if (!server.ok()) {
        std::fprintf(stderr, "the local server did not start\n");
        return 1;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-web-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto config = folder / "urls.curl";
    {
        std::ofstream out(config);
        for (int i = 0; i < kFiles; ++i) out << "url = \"" << server.Url(i) << "\"\noutput = \"/dev/null\"\n";
    }
    const std::vector<std::string> curlCommand{kCurl, "--parallel", "--parallel-max", std::to_string(kParallel),
                                               "-s", "-S", "--no-progress-meter", "-f", "-K", config.string()};
    if (!std::filesystem::exists(kCurl)) {
        std::fprintf(stderr, "%s is not installed\n", kCurl);
        return 1;
    }

    benchmark::RegisterBenchmark("BM_ParallelGets/2000x50KB", BM_ParallelGets, &server, curlCommand)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
