// Comparison of two version manifests into a download queue: two 20,000-entry manifests
// of which half the entries changed, reported as target entries compared per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "boot/VersionInfo.h"
#include "engine/core/Log.h"

namespace {

// Generates manifests in memory and times both their comparison and the parsing of their text
// form. MakeManifest feeds both benchmarks, and all building happens before the timed loops. Rates
// are given per entry of one manifest, not of the two together.
constexpr int kEntries = 20000;

// Paths depend on the index alone, so both manifests list the same files. With changed set, the
// even indices, 10,000 of 20,000, get another MD5.
std::shared_ptr<Orvane::VersionInfo> MakeManifest(const char* version, bool changed) {
    auto info = std::make_shared<Orvane::VersionInfo>();
    info->version = version;
    for (int i = 0; i < kEntries; ++i) {
        const bool differs = changed && i % 2 == 0;
        // Every tenth entry goes to a game_slot folder: 20 gives game_slot6/bundle_20.bytes, 21
        // gives luabytes/bundle_21.bytes.
        std::string path = (i % 10 == 0 ? "game_slot" + std::to_string(i % 7) + "/" : std::string("luabytes/")) +
                           "bundle_" + std::to_string(i) + ".bytes";
        // Zero padding keeps the text at 32 characters, the length of a hex MD5: a changed entry
        // 42 is ffff, 26 zeros, then 42.
        std::string md5 = (differs ? "ffff" : "0000") + std::string(28 - std::to_string(i).size(), '0') + std::to_string(i);
        info->AddFileInfo(std::make_shared<Orvane::VersionFileInfo>(std::move(path), std::move(md5), 1000u + i, version));
    }
    return info;
}

void BM_DiffHalfChanged(benchmark::State& state) {
    auto local = MakeManifest("1.0.0", false);
    auto remote = MakeManifest("1.0.1", true);
    std::size_t selected = 0;
    for (auto _ : state) {
        std::uint64_t total = 0;
        auto queue = local->Diff(*remote, false, total);
        // A null queue counts as nothing selected.
        selected = queue ? queue->size() : 0;
        benchmark::DoNotOptimize(total);
    }
    state.counters["selected"] = static_cast<double>(selected);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DiffHalfChanged)->Unit(benchmark::kMillisecond);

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
