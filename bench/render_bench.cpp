// Cost of drawing the demo's loading screen (at 75 %, waiting animation shown) off-screen
// on a 1080 x 2400 phone screen, reported as milliseconds per frame.
//
// BM_LoadingFrame times a whole Runtime::Step (UI, draw list, drawing); BM_LoadingDraw
// replays that frame's draw list on the off-screen back end alone (clear, quads, end of
// frame), which is where the software renderer spends its time. For a side by side run of
// two builds, ORVANE_RENDER_BENCH_FRAME=<file> writes the last frame's raw RGBA pixels to
// <file>, so the two builds' pixels can be compared byte for byte.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boot/LoadingTypes.h"
#include "boot/UIInitLoading.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "support/LoadingArt.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080;
constexpr int kHeight = 2400;
constexpr float kFrame = 1.0f / 60.0f;

fs::path LoadingSource() { return TestSupport::LoadingArtFolder(); }

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Engine::RuntimeOptions Options() {
    Engine::RuntimeOptions o;
    o.randomSeed = 5;
    o.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    o.device->screenWidth = kWidth;
    o.device->screenHeight = kHeight;
    return o;
}

/// A runtime showing the loading screen at 75 % on the off-screen back end, laid out.
struct LoadingScene {
    TestSupport::LoadingArt art;
    Engine::Runtime runtime{Options()};
    Engine::SceneObject* root = nullptr;
    Orvane::UIInitLoading* screen = nullptr;

    LoadingScene() {
        RegisterLoadingTypes();
        runtime.Subsystem<Engine::RenderSystem>().SetBackend(Engine::MakeOffscreenBackend(kWidth, kHeight));
        const auto document = Engine::TemplateDocument::Parse(Slurp(LoadingSource() / "uiinitloading.template.json"),
                                                              "uiinitloading");
        root = Engine::Instantiate(*document, nullptr, false,
                                   [this](const std::string& bundle, const std::string& asset,
                                          const Engine::TypeInfo*) { return art.Resolve(bundle, asset); });
        screen = root != nullptr ? root->GetComponent<Orvane::UIInitLoading>() : nullptr;
        if (screen == nullptr) return;
        runtime.Step(kFrame);  // the screen's start
        screen->ShowWaiting();
        screen->UpdateProgress(std::uint64_t{3}, std::uint64_t{4});
        for (int i = 0; i < 3; ++i) runtime.Step(kFrame);  // laid out, text rasterised
    }

    Engine::RenderBackend& backend() { return *runtime.Subsystem<Engine::RenderSystem>().backend(); }

    /// Writes the last frame's pixels where ORVANE_RENDER_BENCH_FRAME names (if set).
    void DumpFrame() {
        const char* path = std::getenv("ORVANE_RENDER_BENCH_FRAME");
        if (path == nullptr || *path == '\0') return;
        Engine::PixelImage pixels;
        if (!backend().ReadPixels(pixels)) return;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.rgba.data()), static_cast<std::streamsize>(pixels.rgba.size()));
    }
};

void ReportMsPerFrame(benchmark::State& state, std::chrono::steady_clock::time_point begin) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin;
    state.counters["ms_per_frame"] = elapsed.count() / static_cast<double>(state.iterations());
}

void BM_LoadingFrame(benchmark::State& state) {
    LoadingScene scene;
    if (scene.screen == nullptr) {
        state.SkipWithError("the loading screen did not instantiate");
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) scene.runtime.Step(kFrame);
    ReportMsPerFrame(state, begin);
    scene.DumpFrame();
}
BENCHMARK(BM_LoadingFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LoadingDraw(benchmark::State& state) {
    LoadingScene scene;
    if (scene.screen == nullptr) {
        state.SkipWithError("the loading screen did not instantiate");
        return;
    }
    auto& render = scene.runtime.Subsystem<Engine::RenderSystem>();
    const Engine::DrawList list = render.lastDrawList();
    const Engine::Color clear(0, 0, 0, 1);
    Engine::RenderBackend& backend = scene.backend();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        backend.BeginFrame(clear);
        backend.Draw(list);
        backend.EndFrame();
    }
    ReportMsPerFrame(state, begin);
    state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_LoadingDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
