// The demo game's costs against its budgets, with the real orvane-demo-server as a child process.
//
// BM_DemoScene/<scene>/<play>: frame time of one scene of the demo at 1080 x 2400 off-screen
//   (the budget is 16.6 ms). The host is booted in this process as `orvane --simulate` boots it
//   (the demo's scripts from demo/lua, bundles from the packed demo), with the demo's main module
//   replaced by bench/demo_bench_main.lua: the demo's own App without the scripted player, moved
//   between scenes through BenchScene.Show. Scenes: lobby, slot, plinko, keno, wheel; play = 1
//   plays rounds back to back at a person's pace (reels spinning, balls falling, wins shown),
//   play = 0 leaves the scene idle. Each case times 300 frames of 1/60 s, one Runtime::Step
//   each, after a warm-up of 60 frames. Time is the mean frame; counters, in ms:
//   p50, p95, max; over_budget = the share of frames above 16.6 ms; where the frame goes:
//   raster = the software renderer's calls (clear, quads, end of frame, read-back), build = the
//   draw sources (UI canvas fit, batches, quads, text), post = post-processing, update = the
//   rest of the Step (input, Lua timers and behaviours, tweens, animations, physics, layout);
//   quads per frame, rounds = rounds finished during the timed frames, text_cache_mb = the label
//   bitmaps the text renderer keeps after them (it keeps at most 4 MB).
// BM_DemoRss/<N>: the whole `orvane --headless --fast -- --play N` process (the scripted player:
//   N rounds of every game) against a fresh server. Counters: rss_<game>_mb = the host's VmRSS
//   when its N rounds of that game ended (each game's last line), final_rss_mb = VmRSS when the
//   player reported success, peak_rss_mb = the process's high-water mark (wait4), rounds = 4 N.
// BM_DemoRounds/<N>: N rounds in one host process, taking turns between the games (below).
// Target of both: the host's RSS after many rounds equal to its RSS after a few (no growth).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "app/HostTypes.h"
#include "app/LaunchArguments.h"
#include "boot/BootScene.h"
#include "boot/GameLaunch.h"
#include "boot/UpdateManager.h"
#include "demo/DemoProcesses.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextRenderer.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"
#include "services/AttributionStart.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080;
constexpr int kHeight = 2400;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 16.6;
constexpr int kTimedFrames = 300;
constexpr auto kWaitLimit = std::chrono::seconds(60);

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path();

/// The demo's scripts (demo/lua) with bench/demo_bench_main.lua as their main module, in `lua`.
void WriteBenchScripts(const fs::path& lua) {
    fs::create_directories(lua);
    fs::copy(kSourceRoot / "demo" / "lua", lua, fs::copy_options::recursive);
    fs::copy_file(kSourceRoot / "bench" / "demo_bench_main.lua", lua / "Start" / "Lua" / "GameMain.lua",
                  fs::copy_options::overwrite_existing);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---------------------------------------------------------------------------------------------
// Where a drawn frame goes: the off-screen back end with its calls timed.

struct RenderTimes {
    Clock::duration raster{};  // inside the back end
    Clock::time_point sourcesBegan{};
    Clock::duration build{};   // draw sources, up to the back end's BeginFrame
    Clock::duration post{};    // between the read-back and the second BeginFrame
    Clock::time_point readBackEnded{};
    bool readBack = false;
    std::size_t quads = 0;
};

class TimedBackend final : public Engine::RenderBackend {
public:
    TimedBackend(std::unique_ptr<Engine::RenderBackend> inner, RenderTimes& times)
        : inner_(std::move(inner)), times_(times) {}

    void BeginFrame(const Engine::Color& clear) override {
        const auto now = Clock::now();
        if (times_.readBack) {
            times_.post += now - times_.readBackEnded;
            times_.readBack = false;
        } else {
            times_.build += now - times_.sourcesBegan;
        }
        Timed([&] { inner_->BeginFrame(clear); });
    }
    void Draw(const Engine::DrawList& list) override {
        times_.quads += list.quads.size();
        Timed([&] { inner_->Draw(list); });
    }
    void EndFrame() override { Timed([&] { inner_->EndFrame(); }); }
    int width() const noexcept override { return inner_->width(); }
    int height() const noexcept override { return inner_->height(); }
    bool ReadPixels(Engine::PixelImage& out) override {
        bool ok = false;
        Timed([&] { ok = inner_->ReadPixels(out); });
        times_.readBack = ok;
        times_.readBackEnded = Clock::now();
        return ok;
    }
    long long frameNumber() const noexcept override { return inner_->frameNumber(); }
    void SetScreenshot(long long frame, std::string path) override { inner_->SetScreenshot(frame, std::move(path)); }
    bool screenshotWritten() const noexcept override { return inner_->screenshotWritten(); }
    std::string screenshotError() const override { return inner_->screenshotError(); }

private:
    template <class F>
    void Timed(F&& f) {
        const auto begin = Clock::now();
        f();
        times_.raster += Clock::now() - begin;
    }
    std::unique_ptr<Engine::RenderBackend> inner_;
    RenderTimes& times_;
};

// ---------------------------------------------------------------------------------------------
// The log lines the scripts write, watched between frames.

class LogWatch final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel level, std::string_view message) override {
        std::lock_guard lock(mutex_);
        if (level == Engine::LogLevel::Error && error_.empty()) error_ = std::string(message);
        if (message.find(" round played") != std::string_view::npos) ++rounds_;
        lines_.emplace_back(message);
        if (lines_.size() > 200) lines_.erase(lines_.begin(), lines_.begin() + 100);
    }
    /// True once a line holding `text` came after the last Mark().
    bool Seen(std::string_view text) {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    /// Forgets the lines and the error so far.
    void Mark() {
        std::lock_guard lock(mutex_);
        lines_.clear();
        error_.clear();
    }
    std::string error() {
        std::lock_guard lock(mutex_);
        return error_;
    }
    long rounds() {
        std::lock_guard lock(mutex_);
        return rounds_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string error_;
    long rounds_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The demo booted in this process against the server, once for every scene.

class DemoHost {
public:
    DemoHost() {
        const fs::path lua = temp_.path() / "lua";
        WriteBenchScripts(lua);
        Orvane::App::LaunchArguments::Set({"--player", "bench-frames-" + std::to_string(::getpid())});
        Engine::Log::SetMinLevel(Engine::LogLevel::Info);
        Engine::Log::AddSink(watch_);

        Engine::RuntimeOptions options;
        options.randomSeed = 1;
        options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        options.device->screenWidth = kWidth;
        options.device->screenHeight = kHeight;
        options.packageFolder = ORVANE_DEMO_PACKAGE;
        options.dataFolder = temp_.path() / "data";
        fs::create_directories(options.dataFolder);
        runtime_.emplace(std::move(options));
        Engine::AddBundleSceneSource(runtime_->scenes());
        Orvane::App::RegisterHostTypes();
        auto& render = runtime_->Subsystem<Engine::RenderSystem>();
        render.SetBackend(std::make_unique<TimedBackend>(Engine::MakeOffscreenBackend(kWidth, kHeight), times_));
        render.AddDrawSource(INT_MIN, [this](Engine::DrawList&) { times_.sourcesBegan = Clock::now(); });

        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        Orvane::LuaManager::simulationScriptsFolder = fs::absolute(lua).string();
        Orvane::AssetBundleMgr::LoadABPath = Engine::Application::streamingAssetsPath();
        const Orvane::BootScene boot = Orvane::CreateBootScene();
        Orvane::InstallAttributionStart(*boot.updateManager);
        launch_ = Engine::Ref<Orvane::GameLaunch>(boot.launch);
        Step();
        // As the host does when simulating: the boot stops at its first step; start the game.
        launch_->StartTask(Orvane::UpdateManager::Instance()->LoadConfig([launch = launch_] {
            if (launch) launch->InitGame();
        }));
        failure_ = StepUntil("bench: ready");
    }

    ~DemoHost() { Engine::Log::RemoveSink(watch_); }

    /// "" when booted and logged in; else why not.
    const std::string& failure() const { return failure_; }

    void Step() {
        runtime_->Step(kFrame);
        std::this_thread::yield();  // as the headless host: leave the workers their share
    }

    /// Steps until a log line holds `text`; "" then, else the reason.
    std::string StepUntil(std::string_view text) {
        const auto deadline = Clock::now() + kWaitLimit;
        while (!watch_->Seen(text)) {
            if (!watch_->error().empty()) return watch_->error();
            if (Clock::now() > deadline) return "no \"" + std::string(text) + "\" within 60 s";
            Step();
        }
        return {};
    }

    /// Runs a chunk of Lua, then steps until `text` is logged.
    std::string Do(const std::string& chunk, std::string_view text) {
        watch_->Mark();
        Orvane::LuaManager::CurrentInstance()->SafeDoString(chunk);
        return StepUntil(text);
    }

    RenderTimes& times() { return times_; }
    LogWatch& watch() { return *watch_; }

private:
    TestSupport::TempDir temp_{"orvane-demo-bench"};
    DemoTest::DemoServer server_;
    DemoTest::ServerEnvironment environment_{server_};
    std::shared_ptr<LogWatch> watch_ = std::make_shared<LogWatch>();
    RenderTimes times_;
    std::optional<Engine::Runtime> runtime_;
    Engine::Ref<Orvane::GameLaunch> launch_;
    std::string failure_;
};

DemoHost& Host() {
    static DemoHost host;  // booted on first use, for every scene; gone at exit
    return host;
}

const char* const kScenes[] = {"lobby", "slot", "plinko", "keno", "wheel"};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_DemoScene(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    const bool play = state.range(1) != 0;
    DemoHost& host = Host();
    std::string failure = host.failure();
    if (failure.empty())
        failure = host.Do("BenchScene.Show('" + scene + "', " + (play ? "true" : "false") + ")", "bench: showing " + scene);
    // Warm-up: a second (textures made, labels rasterised, the first round under way).
    for (int i = 0; failure.empty() && i < 60; ++i) host.Step();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }

    std::vector<double> frames;
    frames.reserve(kTimedFrames);
    RenderTimes& times = host.times();
    times = {};
    const long roundsBefore = host.watch().rounds();
    Clock::duration total{};
    for (auto _ : state) {
        const auto begin = Clock::now();
        host.Step();
        const auto took = Clock::now() - begin;
        total += took;
        frames.push_back(Ms(took));
    }
    const double n = static_cast<double>(frames.size());
    state.counters["p50"] = Percentile(frames, 0.50);
    state.counters["p95"] = Percentile(frames, 0.95);
    state.counters["max"] = *std::max_element(frames.begin(), frames.end());
    state.counters["over_budget"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > kBudgetMs; })) / n;
    state.counters["raster"] = Ms(times.raster) / n;
    state.counters["build"] = Ms(times.build) / n;
    state.counters["post"] = Ms(times.post) / n;
    state.counters["update"] = Ms(total - times.raster - times.build - times.post) / n;
    state.counters["quads"] = static_cast<double>(times.quads) / n;
    state.counters["rounds"] = static_cast<double>(host.watch().rounds() - roundsBefore);
    state.counters["text_cache_mb"] = static_cast<double>(Engine::TextRenderer::CachedBytes()) / (1 << 20);
    if (const std::string stopped = host.Do("BenchScene.Stop()", "bench: stopped"); !stopped.empty())
        state.SkipWithError(stopped.c_str());
}

void Scenes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "play"})->Args({0, 0});
    for (int scene = 1; scene < 5; ++scene) b->Args({scene, 0})->Args({scene, 1});
    b->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_DemoScene)->Apply(Scenes);

// ---------------------------------------------------------------------------------------------
// The host's memory over a scripted run.

// VmRSS (or another "Vm..." field) of `pid` in MB; -1 when it cannot be read.
double StatusMb(pid_t pid, std::string_view field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    return -1;
}

/// One host process against a fresh server: `args` after the package and data folders; the
/// host's VmRSS in MB is stored in counter `marks[i].first` when the line `marks[i].second`
/// shows (in that order). "" when it ran to exit 0 through every mark, else why not; the
/// host's output in `output` when given.
std::string RunWatched(benchmark::State& state, std::vector<std::string> args,
                       const std::vector<std::pair<std::string, std::string>>& marks, std::string* output = nullptr) {
    DemoTest::DemoServer server;
    DemoTest::ServerEnvironment environment(server);
    TestSupport::TempDir data("orvane-demo-rss");
    std::vector<std::string> command{ORVANE_BIN, "--headless", "--fast", "--package", ORVANE_DEMO_PACKAGE,
                                     "--data", data.path().string()};
    command.insert(command.end(), args.begin(), args.end());
    std::size_t next = 0;
    const auto run = BenchProcess::RunProcess(command, {}, [&](pid_t pid, const std::string& output) {
        while (next < marks.size() && output.find(marks[next].second) != std::string::npos)
            state.counters[marks[next++].first] = StatusMb(pid, "VmRSS");
    });
    if (!run) return "orvane could not be run";
    if (output) *output = run->output;
    if (!run->ok() || next < marks.size()) {
        const std::string& out = run->output;
        const auto error = out.find("[Error]");
        return "the run did not finish: " +
               (error != std::string::npos ? out.substr(error, out.find('\n', error) - error)
                                           : out.substr(out.size() > 2000 ? out.size() - 2000 : 0));
    }
    state.counters["peak_rss_mb"] = static_cast<double>(run->maxRssKb) / 1024.0;
    state.counters["host_cpu_s"] = run->cpuSeconds;
    return {};
}

const char* const kGames[] = {"slot", "plinko", "keno", "wheel"};

void BM_DemoRss(benchmark::State& state) {
    const std::string rounds = std::to_string(state.range(0));
    // Each game's last line, in the order played; the player's success line last.
    std::vector<std::pair<std::string, std::string>> marks;
    for (const char* game : kGames)
        marks.emplace_back("rss_" + std::string(game) + "_mb", "demo: player: " + std::string(game) + ": " + rounds + " rounds played");
    marks.emplace_back("final_rss_mb", "rounds of every game passed");
    std::string failure;
    for (auto _ : state)
        if (failure = RunWatched(state, {"--", "--play", rounds, "--player", "bench-rss"}, marks); !failure.empty()) break;
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["rounds"] = static_cast<double>(4 * state.range(0));
}
// The scripted player plays every game's rounds in a row on one balance (10,000 at the start):
// the slot's rounds at its default bet of 100 use most of it, so about 25 rounds of each game
// is what a run can reach.
BENCHMARK(BM_DemoRss)->Arg(10)->Arg(25)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// BM_DemoRounds/<N>: N rounds in one host process taking turns of 5 rounds per game (each game
// entered and left every turn: bench/demo_bench_main.lua, --bench-rounds); VmRSS after each
// turn of all four games: rss_after_<R>_mb for the first turn (R = 20), a middle one and the
// last (R = N), and the peak; players = the players logged in. Target: the later figures equal
// the first one (no growth).
void BM_DemoRounds(benchmark::State& state) {
    const long total = state.range(0);
    TestSupport::TempDir scripts("orvane-demo-rounds");
    WriteBenchScripts(scripts.path() / "lua");
    std::vector<std::pair<std::string, std::string>> marks;
    for (const long r : {20L, total / 2 / 20 * 20, total})
        marks.emplace_back("rss_after_" + std::to_string(r) + "_mb", "bench: every game visited after " + std::to_string(r) + " rounds");
    std::string failure;
    std::string output;
    for (auto _ : state)
        if (failure = RunWatched(state, {"--simulate", (scripts.path() / "lua").string(), "--", "--bench-rounds",
                                         std::to_string(total), "--player", "bench-rounds"},
                                 marks, &output);
            !failure.empty())
            break;
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // "bench: played N rounds (P players)": the players the balance needed.
    const std::string players = " rounds (";
    if (const auto at = output.rfind(players); at != std::string::npos)
        state.counters["players"] = std::strtod(output.c_str() + at + players.size(), nullptr);
}
BENCHMARK(BM_DemoRounds)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


}  // namespace

BENCHMARK_MAIN();
