// The scripts' timer service with many live timers: a slot step with nothing due (should
// not depend on how many timers are live), repeating timers that fire (the cost per fired
// timer should not depend on how many there are), and the cost of Add and Delete.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "script/LuaTimerService.h"

namespace {

using Orvane::LuaTimerService;

// Steps a tick benchmark runs for: 2,000,000 steps of 20 ms are 11.1 hours of timer time.
constexpr std::int64_t kTickIterations = 2'000'000;
// Live timers are due between 12 hours and the longest delay (24.8 days), spread over
// wheels 2 and 3, so none falls due or cascades while the tick benchmark runs.
constexpr int kMinDelayMs = 12 * 3600 * 1000;
constexpr int kMaxDelayMs = 2'147'483'647;

bool Handler(int) { return false; }

std::unique_ptr<LuaTimerService> ServiceWith(std::int64_t liveTimers) {
    auto service = std::make_unique<LuaTimerService>("LuaTimer");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delay(kMinDelayMs, kMaxDelayMs);
    for (std::int64_t i = 0; i < liveTimers; ++i) service->Add(delay(rng), 0, Handler);
    return service;
}

void BM_TickNothingDue(benchmark::State& state) {
    auto service = ServiceWith(state.range(0));
    for (auto _ : state) service->Tick(LuaTimerService::kJiffiesSec);
    if (service->LiveCount() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("a timer fell due");
    state.counters["live"] = static_cast<double>(service->LiveCount());
}
BENCHMARK(BM_TickNothingDue)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(kTickIterations);

// One frame of a 60 Hz game: most frames take no step, some one.
void BM_TickFrameNothingDue(benchmark::State& state) {
    auto service = ServiceWith(state.range(0));
    for (auto _ : state) service->Tick(1.0f / 60.0f);
    if (service->LiveCount() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("a timer fell due");
}
BENCHMARK(BM_TickFrameNothingDue)->Arg(1'000)->Arg(100'000)->Iterations(kTickIterations);

// Repeating timers spread evenly over their period, so every step runs N / (period / 20 ms)
// of them. The cost per fired timer (1 / items_per_second) should stay flat from 1k to 1M.
// A period of 1 s keeps them in wheel 0; a period of 6 s sends every run through wheel 1
// and a cascade down before it fires.
void RunRepeating(benchmark::State& state, int periodMs) {
    const auto count = static_cast<int>(state.range(0));
    LuaTimerService service("LuaTimer");
    std::int64_t fired = 0;
    for (int i = 0; i < count; ++i)
        service.Add(static_cast<int>(static_cast<std::int64_t>(i) * periodMs / count), periodMs, [&fired](int) {
            ++fired;
            return true;
        });
    service.Tick(periodMs * 0.002);  // two periods: every timer has run and been placed again
    fired = 0;
    for (auto _ : state) service.Tick(0.02);
    state.SetItemsProcessed(fired);
    state.counters["fired_per_step"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    if (service.LiveCount() != static_cast<std::size_t>(count)) state.SkipWithError("a timer was lost");
}

void BM_TickRepeatingFire(benchmark::State& state) { RunRepeating(state, 1000); }
BENCHMARK(BM_TickRepeatingFire)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_TickRepeatingCascadeWheel1(benchmark::State& state) { RunRepeating(state, 6000); }
BENCHMARK(BM_TickRepeatingCascadeWheel1)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// Add beside 100,000 live timers, at script-like delays up to a minute (wheels 0 and 1). The added timers
// are deleted in batches outside the timed region.
void BM_Add(benchmark::State& state) {
    auto service = ServiceWith(100'000);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> delay(0, 60'000);
    std::vector<int> delays(4096);
    for (int& d : delays) d = delay(rng);
    std::vector<int> added;
    added.reserve(4096);
    std::size_t next = 0;
    for (auto _ : state) {
        added.push_back(service->Add(delays[next++ & 4095], 0, Handler));
        if (added.size() == 4096) {
            state.PauseTiming();
            for (int id : added) service->Delete(id);
            added.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Add);

// Delete of a live timer among 100,000; the victims are added in batches outside the timed
// region.
void BM_Delete(benchmark::State& state) {
    auto service = ServiceWith(100'000);
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> delay(0, 60'000);
    std::vector<int> victims;
    std::size_t next = 0;
    auto refill = [&] {
        victims.clear();
        for (int i = 0; i < 4096; ++i) victims.push_back(service->Add(delay(rng), 0, Handler));
        std::shuffle(victims.begin(), victims.end(), rng);
        next = 0;
    };
    refill();
    for (auto _ : state) {
        service->Delete(victims[next++]);
        if (next == victims.size()) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Delete);

// The common script pattern: a one-shot added and cancelled before it runs.
void BM_AddThenDelete(benchmark::State& state) {
    auto service = ServiceWith(100'000);
    for (auto _ : state) service->Delete(service->Add(3000, 0, Handler));
}
BENCHMARK(BM_AddThenDelete);

}  // namespace

BENCHMARK_MAIN();
