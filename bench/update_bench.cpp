// A content update of 500 files: `orvane --headless` booting a package that shipped
// version 1.0.0 while the content server has 1.0.1, in which all 500 content bundles
// (100 KB of random bytes each, so nothing compresses) changed. The server is nginx on
// 127.0.0.1 (the tests' fixture) serving an orvane-pack publish tree; the data folder starts
// synced to 1.0.0 (copied from a template before each run, untimed).
//
// The benchmark's time is the host's wall time for the whole run (start, check, 500
// downloads, re-check, scripts, quit). In the same iteration, untimed:
//   curl --parallel --parallel-max 50 -s -K <config>   the same 500 URLs, each to a file
//   orvane --headless on the updated data folder       the boot with nothing to update
// The two clients alternate which goes first. Counters (medians over the iterations):
//   host_ms, host_frames, host_cpu_ms   the update run (cpu: user + system of the child;
//                                       the benchmark's own CPU time leaves it out)
//   curl_ms                             the same 500 files fetched by curl
//   boot_ms, boot_frames                the run with nothing to update
//   ms_per_file     = (host_ms - curl_ms) / 500: the host's cost per file beyond curl's
//   frames_per_file = host_frames / 500: the host starts one download per frame, so >= 1
//   update_ms_per_file = (host_ms - boot_ms - curl_ms) / 500: as ms_per_file, boot left out
//   update_frames_per_file = (host_frames - boot_frames) / 500: as frames_per_file, boot
//                            left out
// Targets: update_ms_per_file <= 1, update_frames_per_file <= 1.1.
// BM_Update/500x100KB/filesPerFrame:16 is the same with config.txt "filesPerFrame": 16.
//
// Download passes in process (BM_Pass/<files>/<scheme>/<pacing>): one InitDownLoadGame
// pass over <files> small files (1 KB each, listed in a manifest made in memory, served
// as plain files by nginx, HTTP/1.1 or HTTPS with HTTP/2 and a CA the bench makes), with
// the UI system present as in the host. Unpaced runs step frames back to back as a
// headless host does; paced runs step at 60 fps (FramePacer) with 1 or 16 files started
// per frame (config.txt filesPerFrame). In the same iteration, untimed, curl
// --parallel --parallel-max 50 fetches the same URLs into files. Counters (medians):
//   pass_ms, curl_ms, frames       the pass, curl, and the frames the pass took
//   us_per_file = pass_ms / files   flat from 2,000 to 100,000 files within 1.5x; the
//                                   5,000-file cost no more than the 500-file one
//   ratio = pass_ms / curl_ms       at 20,000 files within 3
// Sizes: 500, 2,000, 5,000, 20,000 and 100,000 files over HTTP, 2,000 and 20,000 over
// HTTPS; ORVANE_BENCH_QUICK=1 leaves out the 100,000-file run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BenchProcess.h"
#include "boot/DownloadContext.h"
#include "boot/GloablVersionTool.h"
#include "boot/InitDownLoadGame.h"
#include "boot/VersionInfo.h"
#include "e2e/ContentServer.h"
#include "e2e/TestPki.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/FramePacer.h"
#include "engine/ui/UiSystem.h"
#include "engine/web/WebService.h"
#include "foundation/FileTool.h"
#include "tools/pack/CommandLine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using BenchProcess::FramesRun;
using BenchProcess::ProcessRun;
using BenchProcess::RunProcess;

constexpr int kFiles = 500;
constexpr std::size_t kFileSize = 100 * 1024;
constexpr int kParallel = 50;
constexpr int kChannel = 7;
constexpr const char* kCurl = "/usr/bin/curl";
constexpr const char* kPlatform = "Android";

// The repository root (bench/..), for the demo's loading screen.
fs::path RepoRoot() { return fs::path(__FILE__).parent_path().parent_path(); }

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Put(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string Name(int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "f%03d", i);
    return buffer;
}

// Bundle "content/fNNN" holds the one source file content/fNNN.bin.
std::string BundlePath(int i) { return "content/" + Name(i); }

// The content source: the demo's loading screen, a start script that quits at once, and
// the 500 content files (bytes from `seed`).
void WriteSource(const fs::path& source, const std::string& serverUrl, unsigned seed) {
    fs::create_directories(source / "loading");
    for (const auto& entry : fs::directory_iterator(RepoRoot() / "demo" / "loading"))
        fs::copy_file(entry.path(), source / "loading" / entry.path().filename(), fs::copy_options::overwrite_existing);
    Put(source / "lua" / "Start" / "Lua" / "GameMain.lua",
        "GameMain = {}\n"
        "function GameMain.Start(param)\n"
        "    Host.Engine.Debug.Log(\"GameMain.Start(\" .. tostring(param) .. \")\")\n"
        "    Host.Orvane.UpdateManager.Instance:QuitApp()\n"
        "end\n"
        "function GameMain.OnApplicationQuit() end\n"
        "function GameMain.OnApplicationFocus(focused) end\n"
        "function GameMain.OnReceivedMessage(text) end\n");

    std::ostringstream description;
    description << "{\n  \"version\": \"1.0.0\",\n  \"platform\": \"" << kPlatform << "\",\n  \"bundles\": {\n"
                << "    \"uiinitloading\": {\"files\": [\"loading/uiinitloading.template.json\"],\n"
                << "      \"atlas\": {\"name\": \"loading_art\", \"files\": [\"loading/*.png\"]}},\n";
    for (int i = 0; i < kFiles; ++i)
        description << "    \"" << BundlePath(i) << "\": {\"files\": [\"content/" << Name(i) << ".bin\"]},\n";
    description << "  },\n  \"scripts\": {\"Start\": \"lua/Start\"},\n"
                << "  \"config\": {\"channel\": " << kChannel << ", \"gameParam\": \"all\", \"updateUrl\": \""
                << serverUrl << "\", \"openLog\": false}\n}\n";
    Put(source / "pack.json", description.str());

    std::mt19937_64 random(seed);
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (std::size_t b = 0; b + 8 <= bytes.size(); b += 8) {
            const std::uint64_t word = random();
            for (int k = 0; k < 8; ++k) bytes[b + static_cast<std::size_t>(k)] = static_cast<char>(word >> (8 * k));
        }
        Put(source / "content" / (Name(i) + ".bin"), bytes);
    }
}

// Runs orvane-pack with `args`; its messages on failure.
std::optional<std::string> Pack(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    if (Orvane::Pack::RunTool(args, out, err) != 0) return err.str();
    if (output) *output = out.str();
    return std::nullopt;
}



// The content version the data folder's versions.csv names (its first record).
std::string DataVersion(const fs::path& data) {
    std::string text = Slurp(data / "versions.csv");
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text.substr(0, text.find('\n'));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Setup {
    fs::path package;
    fs::path package16;  // the package with config.txt "filesPerFrame": 16
    bool sixteen = false;  // runs use package16
    fs::path syncedData;  // the data folder at 1.0.0, copied for each run
    fs::path data;
    fs::path curlOut;
    fs::path curlConfig;
};

std::vector<std::string> HostCommand(const Setup& setup) {
    const fs::path& package = setup.sixteen ? setup.package16 : setup.package;
    return {ORVANE_BIN, "--headless", "--fast", "--package", package.string(), "--data", setup.data.string()};
}

void BM_Update(benchmark::State& state, const Setup* setup) {
    const std::vector<std::string> curlCommand{kCurl, "--parallel", "--parallel-max", std::to_string(kParallel),
                                               "-s", "-S", "-f", "-K", setup->curlConfig.string()};
    std::vector<double> host, hostCpu, hostFrames, curl, boot, bootFrames;
    bool hostFirst = true;
    std::string failure;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(setup->data, ec);
        fs::copy(setup->syncedData, setup->data, fs::copy_options::recursive);
        fs::remove_all(setup->curlOut, ec);
        fs::create_directories(setup->curlOut);

        std::optional<ProcessRun> curlRun;
        if (!hostFirst) curlRun = RunProcess(curlCommand);
        state.ResumeTiming();
        const std::optional<ProcessRun> hostRun = RunProcess(HostCommand(*setup));
        state.PauseTiming();
        if (hostFirst) curlRun = RunProcess(curlCommand);
        hostFirst = !hostFirst;

        if (!hostRun || !hostRun->ok() || FramesRun(hostRun->output) < 0 || DataVersion(setup->data) != "1.0.1") {
            failure = "the update run failed: " + (hostRun ? hostRun->output.substr(0, 3000) : std::string("no process"));
        } else if (!curlRun || !curlRun->ok()) {
            failure = "curl failed: " + (curlRun ? curlRun->output.substr(0, 2000) : std::string("no process"));
        }
        std::optional<ProcessRun> bootRun;
        if (failure.empty()) {
            bootRun = RunProcess(HostCommand(*setup));
            if (!bootRun || !bootRun->ok() || FramesRun(bootRun->output) < 0)
                failure = "the run with nothing to update failed: " + (bootRun ? bootRun->output.substr(0, 2000) : "");
        }
        state.ResumeTiming();
        if (!failure.empty()) break;

        host.push_back(hostRun->seconds);
        hostCpu.push_back(hostRun->cpuSeconds);
        hostFrames.push_back(static_cast<double>(FramesRun(hostRun->output)));
        curl.push_back(curlRun->seconds);
        boot.push_back(bootRun->seconds);
        bootFrames.push_back(static_cast<double>(FramesRun(bootRun->output)));
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double hostMs = Median(host) * 1000.0;
    const double curlMs = Median(curl) * 1000.0;
    const double bootMs = Median(boot) * 1000.0;
    state.counters["host_ms"] = hostMs;
    state.counters["host_frames"] = Median(hostFrames);
    state.counters["host_cpu_ms"] = Median(hostCpu) * 1000.0;
    state.counters["curl_ms"] = curlMs;
    state.counters["boot_ms"] = bootMs;
    state.counters["boot_frames"] = Median(bootFrames);
    state.counters["ms_per_file"] = (hostMs - curlMs) / kFiles;
    state.counters["frames_per_file"] = Median(hostFrames) / kFiles;
    state.counters["update_ms_per_file"] = (hostMs - bootMs - curlMs) / kFiles;
    state.counters["update_frames_per_file"] = (Median(hostFrames) - Median(bootFrames)) / kFiles;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileSize));
}

// Everything the iterations share: a published 1.0.0 and 1.0.1, the 1.0.0 package, a data
// folder synced to 1.0.0 and curl's URL list. Empty string on success, else the reason.
std::string Prepare(const fs::path& root, const E2e::ContentServer& server, Setup& setup) {
    const fs::path source = root / "source";
    const fs::path www = server.root();
    setup.package = root / "package";
    setup.syncedData = root / "synced";
    setup.data = root / "data";
    setup.curlOut = root / "curl";
    setup.curlConfig = root / "urls.curl";

    WriteSource(source, server.url(), 1);
    if (auto error = Pack({"publish", source.string(), "--server", www.string()})) return "publish 1.0.0: " + *error;
    if (auto error = Pack({"package", source.string(), "--out", setup.package.string()})) return "package: " + *error;
    // The same package starting 16 files a frame.
    setup.package16 = root / "package16";
    fs::copy(setup.package, setup.package16, fs::copy_options::recursive);
    std::string configText = Slurp(setup.package16 / "config.txt");
    const std::size_t brace = configText.find('{');
    if (brace == std::string::npos) return "package: config.txt is no JSON object";
    configText.insert(brace + 1, "\"filesPerFrame\": 16, ");
    Put(setup.package16 / "config.txt", configText);
    // With the server at the package's version, the first run only copies the package.
    fs::create_directories(setup.syncedData);
    const std::optional<ProcessRun> sync = RunProcess(
        {ORVANE_BIN, "--headless", "--fast", "--package", setup.package.string(), "--data", setup.syncedData.string()});
    if (!sync || !sync->ok() || DataVersion(setup.syncedData) != "1.0.0")
        return "the syncing orvane run failed: " + (sync ? sync->output.substr(0, 3000) : std::string());

    WriteSource(source, server.url(), 2);
    std::string published;
    if (auto error = Pack({"publish", source.string(), "--server", www.string(), "--version", "1.0.1"}, &published))
        return "publish 1.0.1: " + *error;
    if (published.find(": " + std::to_string(kFiles) + " changed files") == std::string::npos)
        return "1.0.1 should change exactly the content files: " + published;

    std::ofstream config(setup.curlConfig);
    for (int i = 0; i < kFiles; ++i)
        config << "url = \"" << server.url() << "/version/" << kPlatform << "/1.0.1/" << BundlePath(i) << "\"\n"
               << "output = \"" << (setup.curlOut / Name(i)).string() << "\"\n";
    return {};
}


// ---- download passes in process -------------------------------------------------------------

constexpr std::size_t kSmallSize = 1024;
constexpr const char* kPassVersion = "1.0.1";

struct PassServer {
    std::unique_ptr<E2e::ContentServer> server;
    fs::path caFile;  // "" over HTTP
    std::string RootUrl() const { return server->url() + "/version/" + kPlatform; }
};

struct PassSetup {
    const PassServer* server = nullptr;
    int files = 0;
    bool paced = false;
    int filesPerFrame = 1;
    fs::path root;
    std::vector<Orvane::VersionFileInfoPtr> entries;
};

std::string SmallName(int i) { return "p/" + std::to_string(i / 1000) + "/" + std::to_string(i); }

// Serves `count` small files under the server's root (written once, for every size).
void WriteSmallFiles(const fs::path& www, int count) {
    std::mt19937_64 random(7);
    for (int i = 0; i < count; ++i) {
        const fs::path file = www / "version" / kPlatform / kPassVersion / SmallName(i);
        if (fs::exists(file)) continue;
        std::string bytes(kSmallSize, '\0');
        for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
        Put(file, bytes);
    }
}

std::vector<Orvane::VersionFileInfoPtr> SmallEntries(const fs::path& www, int count) {
    std::vector<Orvane::VersionFileInfoPtr> entries;
    for (int i = 0; i < count; ++i) {
        const std::string bytes = Slurp(www / "version" / kPlatform / kPassVersion / SmallName(i));
        const std::string md5 = FileTool::GetMD5Hash(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        entries.push_back(std::make_shared<Orvane::VersionFileInfo>(SmallName(i), md5, bytes.size(), ""));
    }
    return entries;
}

// One pass; seconds and frames, or a negative time when it failed.
std::pair<double, long> RunPass(const PassSetup& setup, const fs::path& data) {
    Engine::RuntimeOptions options;
    options.dataFolder = data;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    if (!setup.server->caFile.empty()) runtime.web().SetCaFile(setup.server->caFile.string());
    Engine::UiSystem::Ensure();
    Orvane::GloablVersionTool::localVersionInfo = std::make_shared<Orvane::VersionInfo>();
    auto remote = std::make_shared<Orvane::VersionInfo>();
    remote->version = kPassVersion;
    Orvane::VersionFileQueue queue;
    std::uint64_t total = 0;
    for (const auto& entry : setup.entries) {
        queue.push_back(entry);
        total += entry->size;
    }
    Orvane::GloablVersionTool::remoteVersionInfo = remote;

    Orvane::DownloadContext context;
    context.platformRoot = setup.server->RootUrl();
    context.latestVersion = kPassVersion;
    context.dataFolder = data;
    context.localVersionInfo = Orvane::GloablVersionTool::localVersionInfo;
    context.remoteVersionInfo = remote;
    context.filesPerFrame = setup.filesPerFrame;

    auto* holder = Engine::SceneObject::Create("UpdateManager");
    auto* driver = Engine::SceneObject::Create("InitDownLoadGame", holder->transform())->AddComponent<Orvane::InitDownLoadGame>();
    int outcome = 0;  // 1 success, -1 failure
    driver->SetEvent([&] { outcome = 1; }, nullptr, [&](Orvane::EUpdateError) { outcome = -1; });
    driver->SetContext(context);
    Engine::FramePacer pacer(60);
    const auto begin = Clock::now();
    long frames = 0;
    driver->StartDownLoad(std::move(queue), total);
    while (outcome == 0) {
        runtime.Step(setup.paced ? pacer.WaitForNextFrame() : 1.0f / 60.0f);
        ++frames;
        if (!setup.paced) std::this_thread::yield();  // as the headless host does
    }
    const std::chrono::duration<double> elapsed = Clock::now() - begin;
    Orvane::GloablVersionTool::localVersionInfo.reset();
    Orvane::GloablVersionTool::remoteVersionInfo.reset();
    return {outcome == 1 ? elapsed.count() : -1.0, frames};
}

void BM_Pass(benchmark::State& state, const PassSetup* setup) {
    const fs::path data = setup->root / "data";
    const fs::path curlOut = setup->root / "curl";
    const fs::path config = setup->root / "urls.curl";
    fs::create_directories(setup->root);
    {
        std::ofstream out(config);
        for (const auto& entry : setup->entries)
            out << "url = \"" << setup->server->RootUrl() << "/" << kPassVersion << "/" << entry->path << "\"\n"
                << "output = \"" << (curlOut / entry->path).string() << "\"\n";
    }
    std::vector<std::string> curlCommand{kCurl, "--parallel", "--parallel-max", std::to_string(kParallel), "-s",
                                         "-S", "-f", "--create-dirs", "-K", config.string()};
    if (!setup->server->caFile.empty()) {
        curlCommand.push_back("--cacert");
        curlCommand.push_back(setup->server->caFile.string());
    }
    std::vector<double> pass, curl, frames;
    bool passFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::remove_all(curlOut, ec);
        fs::create_directories(data);
        std::optional<ProcessRun> curlRun;
        if (!passFirst) curlRun = RunProcess(curlCommand);
        state.ResumeTiming();
        const auto [seconds, frameCount] = RunPass(*setup, data);
        state.PauseTiming();
        if (passFirst) curlRun = RunProcess(curlCommand);
        passFirst = !passFirst;
        state.ResumeTiming();
        if (seconds < 0 || !curlRun || !curlRun->ok()) {
            const std::string why =
                seconds < 0 ? "the pass failed" : "curl failed: " + (curlRun ? curlRun->output.substr(0, 500) : "");
            state.SkipWithError(why.c_str());
            return;
        }
        pass.push_back(seconds);
        curl.push_back(curlRun->seconds);
        frames.push_back(static_cast<double>(frameCount));
    }
    const double passMs = Median(pass) * 1000.0;
    const double curlMs = Median(curl) * 1000.0;
    state.counters["pass_ms"] = passMs;
    state.counters["curl_ms"] = curlMs;
    state.counters["frames"] = Median(frames);
    state.counters["us_per_file"] = passMs * 1000.0 / setup->files;
    state.counters["ratio"] = passMs / curlMs;
}

void RegisterPasses(const fs::path& root, const PassServer& http, const PassServer& https,
                    std::vector<std::unique_ptr<PassSetup>>& setups) {
    const bool quick = std::getenv("ORVANE_BENCH_QUICK") != nullptr;
    struct Series {
        const PassServer* server;
        int files;
        bool paced;
        int filesPerFrame;
        int iterations;
    };
    std::vector<Series> series = {{&http, 500, false, 1, 3},    {&http, 2000, false, 1, 3},
                                  {&http, 5000, false, 1, 3},   {&http, 20000, false, 1, 2},
                                  {&https, 2000, false, 1, 3},  {&https, 20000, false, 1, 2},
                                  {&http, 500, true, 1, 1},     {&http, 500, true, 16, 1}};
    if (!quick) series.push_back({&http, 100000, false, 1, 1});
    int largest = 0;
    for (const Series& s : series) largest = std::max(largest, s.files);
    WriteSmallFiles(http.server->root(), largest);
    const std::vector<Orvane::VersionFileInfoPtr> all = SmallEntries(http.server->root(), largest);
    for (const Series& s : series) {
        auto setup = std::make_unique<PassSetup>();
        setup->server = s.server;
        setup->files = s.files;
        setup->paced = s.paced;
        setup->filesPerFrame = s.filesPerFrame;
        setup->root = root / ("pass-" + std::to_string(setups.size()));
        setup->entries.assign(all.begin(), all.begin() + s.files);
        const std::string name = "BM_Pass/" + std::to_string(s.files) + "x1KB/" +
                                 (s.server == &https ? "https" : "http") +
                                 (s.paced ? "/60fps/filesPerFrame:" + std::to_string(s.filesPerFrame) : "/unpaced");
        benchmark::RegisterBenchmark(name.c_str(), BM_Pass, setup.get())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(s.iterations)
            ->UseRealTime();
        setups.push_back(std::move(setup));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!fs::exists(kCurl)) {
        std::fprintf(stderr, "%s is not installed\n", kCurl);
        return 1;
    }

    const fs::path root = fs::temp_directory_path() / ("orvane-update-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "www");
    int status = 0;
    {
        const E2e::ContentServer server((root / "www").string());
        // The passes' servers share one folder of small files: plain HTTP, and HTTPS with
        // HTTP/2 and a certificate from the bench's own CA.
        fs::create_directories(root / "small");
        E2e::TestPki pki(root / "pki");
        PassServer http{std::make_unique<E2e::ContentServer>((root / "small").string()), {}};
        PassServer https{std::make_unique<E2e::ContentServer>((root / "small").string(),
                                                               pki.Server(E2e::TestPki::Kind::Good)),
                         pki.caFile()};
        std::vector<std::unique_ptr<PassSetup>> passes;
        Setup setup;
        Setup setup16;
        const std::string problem = Prepare(root, server, setup);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            status = 1;
        } else {
            benchmark::RegisterBenchmark("BM_Update/500x100KB", BM_Update, &setup)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
            setup16 = setup;
            setup16.sixteen = true;
            benchmark::RegisterBenchmark("BM_Update/500x100KB/filesPerFrame:16", BM_Update, &setup16)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
            RegisterPasses(root, http, https, passes);
            benchmark::RunSpecifiedBenchmarks();
        }
    }
    benchmark::Shutdown();
    fs::remove_all(root, ec);
    return status;
}
