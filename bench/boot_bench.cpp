// Boot to the scripts: the demo package (package mode, nothing to copy or update) booted
// headless until GameMain.Start has run.
//
// BM_BootInProcess: a fresh engine Runtime over the demo package and an already synced
//   data folder, the boot scene of the host, frames of 1/60 s stepped unpaced (as the
//   headless host does) until the log shows "GameMain.Start(". Time is the wall time from
//   creating the Runtime to that line (teardown excluded); counters: frames = frames
//   stepped, boot_ms = the same wall time. Targets: frames <= 20, boot_ms <= 50.
// BM_BootProcess: the whole `orvane --headless --package <demo> --data <synced> -- --quit-after 3`
//   process, which quits itself after the demo's 3 s script timer (180 more frames, unpaced). Time
//   is the process's wall time; counters: start_ms = time until its "GameMain.Start(" line
//   reached the pipe, frames = frames it reports having run (the timer's included),
//   host_cpu_ms = its user + system time (the benchmark's own CPU time leaves it out).
//   Targets: start_ms <= 150, whole process <= 200 ms.
//
// The data folder is synced once, untimed, by a first orvane run (the first-start copy).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "boot/BootScene.h"
#include "boot/BootTypes.h"
#include "boot/GameLaunch.h"
#include "boot/GloablVersionTool.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using BenchProcess::ExitedWith;
using BenchProcess::FramesRun;
using BenchProcess::ProcessRun;
using BenchProcess::RunProcess;

constexpr std::string_view kStartLine = "GameMain.Start(";
constexpr long kMaxFrames = 100000;  // a boot that never starts the scripts

// Watches the log for the scripts' start line and counts error lines. Installed as the
// only sink, it also keeps the boot's lines off the terminal.
class StartWatcher final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel level, std::string_view message) override {
        if (message.find(kStartLine) != std::string_view::npos) started_ = true;
        if (level == Engine::LogLevel::Error && firstError_.empty()) firstError_ = std::string(message);
    }
    bool started() const { return started_; }
    const std::string& firstError() const { return firstError_; }
    void Clear() {
        started_ = false;
        firstError_.clear();
    }

private:
    std::atomic<bool> started_{false};
    std::string firstError_;  // written under the log's lock, read between frames
};

// The statics the boot leaves behind, cleared so that the next Runtime boots afresh.
void ResetBootStatics() {
    if (Orvane::LuaManager* lua = Orvane::LuaManager::CurrentInstance()) lua->Reset();
    Orvane::AssetBundleMgr::DropPending();
    Orvane::AssetBundleMgr::Reset();
    Orvane::AssetBundleMgr::LoadABPath.clear();
    Orvane::LuaManager::abDict.clear();
    Orvane::GloablVersionTool::localVersionInfo.reset();
    Orvane::GloablVersionTool::remoteVersionInfo.reset();
}


std::vector<std::string> HostCommand(const fs::path& data) {
    return {ORVANE_BIN, "--headless", "--fast", "--package", ORVANE_DEMO_PACKAGE, "--data", data.string(),
            "--", "--quit-after", "3"};
}


void BM_BootInProcess(benchmark::State& state, const fs::path* data) {
    RegisterBootTypes();
    auto watcher = std::make_shared<StartWatcher>();
    Engine::Log::AddSink(watcher);

    long frames = 0;
    double seconds = 0;
    std::string failure;
    for (auto _ : state) {
        watcher->Clear();
        const auto begin = Clock::now();
        Engine::RuntimeOptions options;
        options.randomSeed = 1;
        options.packageFolder = ORVANE_DEMO_PACKAGE;
        options.dataFolder = *data;
        std::optional<Engine::Runtime> runtime(std::in_place, std::move(options));
        Orvane::CreateBootScene();
        long frame = 0;
        while (!watcher->started() && watcher->firstError().empty() && frame < kMaxFrames) {
            runtime->Step(1.0f / 60.0f);
            ++frame;
            std::this_thread::yield();  // as the headless host: leave the workers their share
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

        state.PauseTiming();
        if (!watcher->started())
            failure = watcher->firstError().empty() ? "the scripts never started" : watcher->firstError();
        ResetBootStatics();
        runtime.reset();
        state.ResumeTiming();
        if (!failure.empty()) break;
        frames += frame;
        seconds += elapsed;
    }
    Engine::Log::RemoveSink(watcher);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["boot_ms"] = seconds * 1000.0 / n;
}

void BM_BootProcess(benchmark::State& state, const fs::path* data) {
    double startSeconds = 0;
    double cpuSeconds = 0;
    long frames = 0;
    std::string failure;
    for (auto _ : state) {
        const std::optional<ProcessRun> run = RunProcess(HostCommand(*data), kStartLine);
        if (!run) {
            failure = "orvane could not be run";
        } else if (!ExitedWith(*run, 0) || !run->markerSeconds || FramesRun(run->output) < 0) {
            failure = "orvane did not start the scripts and quit: " + run->output.substr(0, 2000);
        }
        if (!failure.empty()) break;
        startSeconds += *run->markerSeconds;
        cpuSeconds += run->cpuSeconds;
        frames += FramesRun(run->output);
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = startSeconds * 1000.0 / n;
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["host_cpu_ms"] = cpuSeconds * 1000.0 / n;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const fs::path data = fs::temp_directory_path() / ("orvane-boot-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data);
    // The first run copies the package into the data folder; every timed run finds it synced.
    const std::optional<ProcessRun> sync = RunProcess(HostCommand(data), kStartLine);
    if (!sync || !ExitedWith(*sync, 0) || !sync->markerSeconds) {
        std::fprintf(stderr, "the first (syncing) orvane run failed:\n%s\n", sync ? sync->output.c_str() : "");
        fs::remove_all(data, ec);
        return 1;
    }

    benchmark::RegisterBenchmark("BM_BootInProcess", BM_BootInProcess, &data)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BM_BootProcess", BM_BootProcess, &data)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    fs::remove_all(data, ec);
    return 0;
}
