// Cost of the frame loop itself: one Runtime::Step over N active behaviours whose
// Update only bumps a counter, reported as nanoseconds per component.
//
// One Step at dt = 1/60 s walks the behaviour list for Update and for LateUpdate (the
// empty base version here), and for FixedUpdate (empty too) in the frames where the
// 0.02 s fixed step comes due: 5 frames in 6. The frame's other phases (input and render
// hooks, scene loads, pending starts, tasks, invocations, destruction) have nothing to do.
// The "WithoutFixedStep" variant moves the fixed step beyond the run to show the
// Update + LateUpdate walks alone.
//
// The "WithUi" variant adds the UI system, as a scene with a screen has it: one root canvas
// holding a few images and a label, beside the N plain behaviours (which have no UI
// component). There is no render back end (a headless run), so the UI's share is fitting
// the root canvases and the pointer-event pass; it is compared with the same frame without
// the UI (BM_FrameStep) at each size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Ticker final : public Engine::Behaviour {
public:
    std::uint64_t ticks() const noexcept { return ticks_; }

protected:
    void Update() override { ++ticks_; }

private:
    std::uint64_t ticks_ = 0;
};

void AddScreen() {
    using Engine::SceneObject;
    SceneObject* canvas = SceneObject::Create("canvas", SceneObject::TransformKind::Rect);
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    for (int i = 0; i < 8; ++i)
        SceneObject::Create("image " + std::to_string(i), canvas->transform(), SceneObject::TransformKind::Rect)
            ->AddComponent<Engine::Image>();
    SceneObject::Create("label", canvas->transform(), SceneObject::TransformKind::Rect)
        ->AddComponent<Engine::Text>()
        ->SetText("Balance 1,000");
}

void RunFrames(benchmark::State& state, bool fixedSteps, bool ui = false) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    if (!fixedSteps) Engine::Time::SetFixedDeltaTime(1.0e6f);
    if (ui) AddScreen();
    Ticker* last = nullptr;
    for (int i = 0; i < count; ++i)
        last = Engine::SceneObject::Create("ticker " + std::to_string(i))->AddComponent<Ticker>();
    runtime.Step(kFrame);  // runs every Start; later frames only run the per-frame callbacks

    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) runtime.Step(kFrame);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;

    if (last == nullptr || last->ticks() != static_cast<std::uint64_t>(state.iterations()) + 1)
        state.SkipWithError("a behaviour missed an Update");
    state.counters["ns_per_component"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}

void BM_FrameStep(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameStepWithoutFixedStep(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameStepWithUi(benchmark::State& state) { RunFrames(state, true, true); }

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_FrameStep)->Apply(Sizes);
BENCHMARK(BM_FrameStepWithoutFixedStep)->Apply(Sizes);
BENCHMARK(BM_FrameStepWithUi)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
