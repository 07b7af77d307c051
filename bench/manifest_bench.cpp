// Comparison of two version manifests into a download queue: two manifests of 2,000,
// 20,000 and 200,000 entries of which half the entries changed, reported as target entries
// compared per second and time per entry. The peer does the same comparison with a
// plain hash map keyed by string_view over the local entries (no index kept, no handling
// of a path listed twice: these manifests have none) into the same queue type; Diff
// should cost no more than 1.3 times the peer at every size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "boot/VersionInfo.h"
#include "engine/core/Log.h"

namespace {

// Generates manifests in memory and times both their comparison and the parsing of their text
// form. MakeManifest feeds both benchmarks, and all building happens before the timed loops. Rates
// are given per entry of one manifest, not of the two together.
constexpr int kEntries = 20000;

std::shared_ptr<Orvane::VersionInfo> MakeManifest(const char* version, bool changed, int entries = kEntries) {
    auto info = std::make_shared<Orvane::VersionInfo>();
    info->version = version;
    for (int i = 0; i < entries; ++i) {
        const bool differs = changed && i % 2 == 0;
        std::string path = (i % 10 == 0 ? "game_slot" + std::to_string(i % 7) + "/" : std::string("luabytes/")) +
                           "bundle_" + std::to_string(i) + ".bytes";
        std::string md5 = (differs ? "ffff" : "0000") + std::string(28 - std::to_string(i).size(), '0') + std::to_string(i);
        info->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>(std::move(path), std::move(md5), 1000u + i, version));
    }
    return info;
}

// Both sides skip sub-game content, as the main update does.
bool IsSubGame(std::string_view path) { return path.starts_with("game_") || path.starts_with("luabytes/game_"); }

void ReportPerEntry(benchmark::State& state, std::size_t selected, int entries) {
    state.counters["selected"] = static_cast<double>(selected);
    // Seconds per target entry (shown with an SI prefix: "n" is nanoseconds).
    state.counters["per_entry"] = benchmark::Counter(static_cast<double>(entries),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_DiffHalfChanged(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    auto local = MakeManifest("1.0.0", false, entries);
    auto remote = MakeManifest("1.0.1", true, entries);
    std::size_t selected = 0;
    for (auto _ : state) {
        std::uint64_t total = 0;
        auto queue = local->Diff(*remote, false, total);
        selected = queue ? queue->size() : 0;
        benchmark::DoNotOptimize(total);
    }
    ReportPerEntry(state, selected, entries);
}

void BM_DiffPeerStringViewMap(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    auto local = MakeManifest("1.0.0", false, entries);
    auto remote = MakeManifest("1.0.1", true, entries);
    std::size_t selected = 0;
    for (auto _ : state) {
        std::uint64_t total = 0;
        std::unordered_map<std::string_view, const Orvane::VersionFileInfo*> mine;
        mine.reserve(local->infoList.size());
        for (const auto& e : local->infoList) mine.emplace(e->path, e.get());
        Orvane::VersionFileQueue queue;
        for (const auto& e : remote->infoList) {
            if (IsSubGame(e->path)) continue;
            const auto it = mine.find(e->path);
            if (it != mine.end() && it->second->md5 == e->md5) continue;
            total += e->size;
            queue.push_back(e);
        }
        selected = queue.size();
        benchmark::DoNotOptimize(total);
    }
    ReportPerEntry(state, selected, entries);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_DiffHalfChanged)->Apply(Sizes);
BENCHMARK(BM_DiffPeerStringViewMap)->Apply(Sizes);

/// Reading a 20,000-entry manifest text, for scale.
void BM_ReadManifestText(benchmark::State& state) {
    const std::string text = MakeManifest("1.0.1", true)->ToCsvText();
    Engine::ScopedLogCapture quiet;
    for (auto _ : state) {
        auto info = Orvane::VersionInfo::FromCsvText(text, Orvane::ManifestSource::Text);
        benchmark::DoNotOptimize(info);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadManifestText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
