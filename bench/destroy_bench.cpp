// Cost of destroying N children of one parent in one frame: Destroy on every child, then
// one Runtime::Step that frees them, reported as nanoseconds per child. The children are
// destroyed first to last and last to first; the peer destroys the parent instead, which
// frees the same N objects as one subtree. N scene roots destroyed first to last are the
// third case. Building the hierarchy is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

enum class Victims { FirstToLast, LastToFirst, TheParent };

void RunDestroy(benchmark::State& state, Victims victims) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    double total = 0.0;
    for (auto _ : state) {
        Engine::SceneObject* parent = Engine::SceneObject::Create("parent");
        std::vector<Engine::SceneObject*> children;
        children.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            children.push_back(Engine::SceneObject::Create("child " + std::to_string(i), parent->transform()));
        runtime.Step(1.0f / 60.0f);

        const auto begin = std::chrono::steady_clock::now();
        switch (victims) {
            case Victims::FirstToLast:
                for (Engine::SceneObject* child : children) Engine::Destroy(child);
                break;
            case Victims::LastToFirst:
                for (auto it = children.rbegin(); it != children.rend(); ++it) Engine::Destroy(*it);
                break;
            case Victims::TheParent:
                Engine::Destroy(parent);
                break;
        }
        runtime.Step(1.0f / 60.0f);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();

        if (victims != Victims::TheParent) {
            if (parent->transform()->childCount() != 0) state.SkipWithError("a child survived");
            Engine::DestroyImmediate(parent);
        }
    }
    state.counters["ns_per_child"] =
        total * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}

void BM_DestroyChildrenFirstToLast(benchmark::State& state) { RunDestroy(state, Victims::FirstToLast); }
void BM_DestroyChildrenLastToFirst(benchmark::State& state) { RunDestroy(state, Victims::LastToFirst); }
void BM_DestroyTheParent(benchmark::State& state) { RunDestroy(state, Victims::TheParent); }

// N scene roots destroyed first to last (a scene's roots are detached like children).
void BM_DestroyRootsFirstToLast(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    double total = 0.0;
    for (auto _ : state) {
        std::vector<Engine::SceneObject*> roots;
        roots.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) roots.push_back(Engine::SceneObject::Create("root " + std::to_string(i)));
        runtime.Step(1.0f / 60.0f);

        const auto begin = std::chrono::steady_clock::now();
        for (Engine::SceneObject* root : roots) Engine::Destroy(root);
        runtime.Step(1.0f / 60.0f);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
    }
    state.counters["ns_per_root"] =
        total * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

BENCHMARK(BM_DestroyChildrenFirstToLast)->Apply(Sizes);
BENCHMARK(BM_DestroyChildrenLastToFirst)->Apply(Sizes);
BENCHMARK(BM_DestroyTheParent)->Apply(Sizes);
BENCHMARK(BM_DestroyRootsFirstToLast)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
