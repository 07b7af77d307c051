// Cost of the frame loop itself: one Runtime::Step over N active behaviours whose
// Update does (almost) nothing, reported as nanoseconds per component.
//
// One Step at dt = 1/60 s runs, per behaviour: Update and LateUpdate (FixedUpdate and
// LateUpdate are the empty base versions here), plus FixedUpdate in the frames where
// the 0.02 s fixed step comes due (5 frames in 6). The "WithoutFixedStep" variant sets
// the fixed step far beyond the benchmark's length to show the Update/LateUpdate cost
// alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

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

void RunFrames(benchmark::State& state, bool fixedSteps) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    if (!fixedSteps) Engine::Time::SetFixedDeltaTime(1.0e6f);
    Ticker* last = nullptr;
    for (int i = 0; i < count; ++i)
        last = Engine::SceneObject::Create("ticker " + std::to_string(i))->AddComponent<Ticker>();
    runtime.Step(kFrame);  // runs every Start; later frames only run the per-frame callbacks

    for (auto _ : state) runtime.Step(kFrame);

    if (last == nullptr || last->ticks() != static_cast<std::uint64_t>(state.iterations()) + 1)
        state.SkipWithError("a behaviour missed an Update");
    // Rate of count * 1e-9 per iteration, inverted: seconds per (1e-9 component), i.e. ns.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["components"] = static_cast<double>(count);
}

void BM_FrameStep(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameStepWithoutFixedStep(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_FrameStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStepWithoutFixedStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
