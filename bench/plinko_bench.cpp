// Cost per frame of plinko balls in flight on a board of 16 lines (136 pegs): 10, 100 and
// 1,000 balls dropped at once, then one Runtime::Step of 1/60 s per iteration, reported as
// microseconds per frame, nanoseconds per ball and heap allocations per frame (counted by
// this program's operator new). The balls are slow enough that none arrives while measured,
// so every frame is the steady state of a full board. The peer is the same number of bare
// behaviours that each move towards a point every frame: the frame loop's own cost for as
// many moving objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/AllocationCount.h"
#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "minigames/MinigamesTypes.h"
#include "minigames/PlinkoBall.h"
#include "minigames/PlinkoCreator.h"
#include "minigames/PlinkoNode.h"
#include "minigames/PlinkonBallCreator.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLines = 16;

/// The peer: moves its object towards a point at a fixed speed every frame.
class Mover : public Engine::Behaviour {
protected:
    void Update() override {
        Engine::Transform* t = transform();
        t->SetPosition(Engine::Vector3::MoveTowards(t->position(), {0, -100000, 0}, 100.0f * Engine::Time::deltaTime()));
    }
};

Orvane::PlinkoNode* PegTemplate() {
    Engine::SceneObject* object = Engine::SceneObject::Create("Peg");
    auto* peg = object->AddComponent<Orvane::PlinkoNode>();
    for (const float side : {-1.0f, 1.0f}) {
        Orvane::PlinkoNode::Waypoints& path = side < 0 ? peg->leftLines : peg->rightLines;
        for (int i = 0; i < 3; ++i) {
            Engine::SceneObject* point = Engine::SceneObject::Create("P" + std::to_string(i), object->transform());
            point->transform()->SetLocalPosition({side * 50.0f * static_cast<float>(i), -50.0f * static_cast<float>(i), 0});
            path.emplace_back(point);
        }
    }
    object->SetActive(false);
    return peg;
}

struct Measure {
    double seconds = 0;
    long long allocs = 0;
};

void Report(benchmark::State& state, const Measure& m, int count) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = m.seconds * 1e6 / frames;
    state.counters["ns_per_ball"] = m.seconds * 1e9 / (frames * count);
    state.counters["allocs_per_frame"] = static_cast<double>(m.allocs) / frames;
}

template <class Body>
Measure Frames(benchmark::State& state, Engine::Runtime& runtime, Body&& check) {
    Measure m;
    for (auto _ : state) {
        const std::uint64_t before = Bench::allocationCount.load(std::memory_order_relaxed);
        const auto begin = std::chrono::steady_clock::now();
        runtime.Step(kFrame);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        m.allocs += Bench::allocationCount.load(std::memory_order_relaxed) - before;
        m.seconds += elapsed.count();
        state.SetIterationTime(elapsed.count());
    }
    check();
    return m;
}

void BM_PlinkoBallsInFlight(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    Orvane::RegisterMinigamesTypes();
    Engine::SceneObject* root = Engine::SceneObject::Create("Plinko");
    auto* creator = root->AddComponent<Orvane::PlinkoCreator>();
    auto* pool = root->AddComponent<Orvane::PlinkonBallCreator>();
    Engine::SceneObject* area = Engine::SceneObject::Create("Board", root->transform(), Engine::SceneObject::TransformKind::Rect);
    static_cast<Engine::RectTransform*>(area->transform())->SetSizeDelta({3400, 1800});
    creator->ItemParent = area->transform();
    creator->template_ = PegTemplate();
    creator->LineCount = kLines;
    creator->Create();
    Engine::SceneObject* ball = Engine::SceneObject::Create("Ball");
    pool->plinkoBall = ball->AddComponent<Orvane::PlinkoBall>();
    ball->SetActive(false);
    pool->moveSpeed = 40.0f;  // a drop takes far longer than the frames measured
    int arrivals = 0;
    for (int i = 0; i < count; ++i)
        pool->RunBall(kLines, creator, false, (i * 7) % (kLines + 1), false, nullptr, nullptr, [&](int) { ++arrivals; });
    for (int i = 0; i < 30; ++i) runtime.Step(kFrame);  // every ball started and under way
    const Measure m = Frames(state, runtime, [&] {
        if (arrivals != 0 || pool->IsAllBallIdle()) state.SkipWithError("a ball arrived while measured");
    });
    Report(state, m, count);
}

void BM_PeerMoversInFlight(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    Engine::SceneObject* parent = Engine::SceneObject::Create("Movers");
    for (int i = 0; i < count; ++i) Engine::SceneObject::Create("Mover", parent->transform())->AddComponent<Mover>();
    for (int i = 0; i < 30; ++i) runtime.Step(kFrame);
    const Measure m = Frames(state, runtime, [] {});
    Report(state, m, count);
}

}  // namespace

BENCHMARK(BM_PlinkoBallsInFlight)->Arg(10)->Arg(100)->Arg(1000)->Iterations(600)->UseManualTime();
BENCHMARK(BM_PeerMoversInFlight)->Arg(10)->Arg(100)->Arg(1000)->Iterations(600)->UseManualTime();

BENCHMARK_MAIN();
