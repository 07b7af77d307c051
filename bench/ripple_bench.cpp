// Cost of the ripple post-process on one 1080 x 2400 frame (one core), beside a plain copy
// of the same frame, reported as milliseconds per frame.
//
// BM_PlainCopy is Graphics::Blit without a material (what a frame without effects costs the
// post-process path); BM_Ripple/N runs the ripple component's pass (the shader as the
// renderer runs it, 4 x 4 pixel blocks) with N droplets alive (0: all three long dead), each
// at a time where its ring covers most of the screen; BM_RippleHalfGrid/N runs the same on
// the half-resolution (2 x 2) grid for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "effects/RippleEffect.h"
#include "effects/RippleShader.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2400;

/// A frame with detail everywhere (so a displaced fetch differs from the plain one).
Engine::PixelImage Frame() {
    Engine::PixelImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            const bool check = ((x / 40) + (y / 40)) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            p[2] = check ? 220 : 40;
            p[3] = 255;
        }
    return image;
}

Engine::RuntimeOptions Options() {
    Engine::RuntimeOptions o;
    o.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    o.device->screenWidth = kWidth;
    o.device->screenHeight = kHeight;
    return o;
}

void ReportMsPerFrame(benchmark::State& state, std::chrono::steady_clock::time_point begin) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin;
    state.counters["ms_per_frame"] = elapsed.count() / static_cast<double>(state.iterations());
}

void BM_PlainCopy(benchmark::State& state) {
    const Engine::PixelImage source = Frame();
    Engine::PixelImage destination(kWidth, kHeight);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Engine::Graphics::Blit(source, destination);
        benchmark::DoNotOptimize(destination.rgba.data());
    }
    ReportMsPerFrame(state, begin);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// Runs `pass(source, destination, material)` with state.range(0) droplets alive.
template <class Pass>
void RunRipple(benchmark::State& state, Pass pass) {
    Engine::Runtime runtime(Options());
    auto* ripple = Engine::SceneObject::Create("Camera")->AddComponent<Orvane::RippleEffect>();
    runtime.Step(1.0f / 60.0f);  // its start: gradient, material
    const int live = static_cast<int>(state.range(0));
    const float spots[3][2] = {{0.5f, 0.5f}, {0.2f, 0.8f}, {0.8f, 0.25f}};
    for (int i = 0; i < live; ++i) {
        ripple->Emit(spots[i][0], spots[i][1]);
        ripple->droplets[static_cast<std::size_t>(i)].time = 0.6f + 0.2f * static_cast<float>(i);
    }
    ripple->UpdateShaderParameters();
    const Engine::PixelImage source = Frame();
    Engine::PixelImage destination(kWidth, kHeight);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pass(*ripple, source, destination);
        benchmark::DoNotOptimize(destination.rgba.data());
    }
    ReportMsPerFrame(state, begin);
    long moved = 0;
    for (std::size_t i = 0; i < source.rgba.size(); i += 4) moved += source.rgba[i] != destination.rgba[i] ? 1 : 0;
    state.counters["changed_pixels_pct"] = 100.0 * static_cast<double>(moved) / (kWidth * kHeight);
}

void BM_Ripple(benchmark::State& state) {
    RunRipple(state, [](Orvane::RippleEffect& ripple, const Engine::PixelImage& source, Engine::PixelImage& out) {
        ripple.OnRenderImage(source, out);
    });
}
BENCHMARK(BM_Ripple)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RippleHalfGrid(benchmark::State& state) {
    RunRipple(state, [](Orvane::RippleEffect& ripple, const Engine::PixelImage& source, Engine::PixelImage& out) {
        Orvane::RippleShade(source, out, *ripple.material, 2);
    });
}
BENCHMARK(BM_RippleHalfGrid)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
