// Memory held for label bitmaps: a 400 x 100 label whose text changes every frame (a
// counter), rendered as a frame draws it, for 10,000 frames. Reported: the time per label
// and the growth of the resident set over the run, beside the text cache's bytes and its
// bound (the growth should stay near the bound, not climb with the frames).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/text/TextRenderer.h"

namespace {

double ResidentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_LabelChangingEveryFrame(benchmark::State& state) {
    Engine::TextSettings s;
    s.fontSize = 32;
    s.rectSize = Engine::Vector2(400, 100);
    Engine::TextRenderer::ClearCache();
    s.text = "warm-up";
    Engine::TextRenderer::Render(s);  // fonts open
    const double before = ResidentMiB();
    long frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            s.text = "Balance " + std::to_string(++frame);
            benchmark::DoNotOptimize(Engine::TextRenderer::Render(s).imageId);
        }
    }
    state.counters["rss_growth_MiB"] = ResidentMiB() - before;
    state.counters["cache_MiB"] = static_cast<double>(Engine::TextRenderer::CachedBytes()) / (1024.0 * 1024.0);
    state.counters["cache_bound_MiB"] = static_cast<double>(Engine::TextRenderer::kMaxCachedBytes) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LabelChangingEveryFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
