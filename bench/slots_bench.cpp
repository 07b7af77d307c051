// Cost of SlotCommonCreator.Create per symbol for a 6 x 5 and a 6 x 50 grid (templates
// from an authored scene template), beside the peer: cloning the same reel and symbol
// template objects the same number of times as plain objects under the same parents.
// Building the templates is not timed; ns_per_symbol should stay flat from 5 to 50 rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "slots/SlotCommonCreator.h"
#include "slots/SlotsTypes.h"

namespace {

// Both templates are inactive, so a clone is switched on after it is made. Each symbol carries an
// Icon and a Win child, so one symbol clone is three scene objects. The refs name objects by their
// path in this same document.
constexpr const char* kGrid = R"({
  "name": "Slot", "rect": true,
  "children": [
    {"name": "Creator", "rect": true, "components": [{"type": "SlotCommonCreator",
      "reelTemplate": {"ref": "ReelTemplate", "component": "CommonSlotSymbolList"},
      "symbolTemplate": {"ref": "SymbolTemplate", "component": "CommonSlotSymbol"}, "ReelParent": {"ref": "Reels"}}]},
    {"name": "Reels", "rect": true},
    {"name": "ReelTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [120, 400]}, {"type": "CommonSlotSymbolList"}]},
    {"name": "SymbolTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [110, 80]},
      {"type": "CommonSlotSymbol",
       "imagesConfig": [{"iconName": "icon", "icon": {"ref": "SymbolTemplate/Icon", "component": "Image"}}],
       "txtsConfig": [{"txtName": "win", "txt": {"ref": "SymbolTemplate/Win", "component": "RichTextLabel"}}]}],
     "children": [{"name": "Icon", "rect": true, "components": [{"type": "Image"}]},
                  {"name": "Win", "rect": true, "components": [{"type": "RichTextLabel"}]}]}
  ]
})";

// Runs one grid size for either side, so setup, checks and teardown are the same and only the
// timed branch differs.
void RunGrid(benchmark::State& state, bool creator) {
    const auto rows = static_cast<int>(state.range(0));
    constexpr int kReels = 6;
    Orvane::RegisterSlotsTypes();
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    Engine::Runtime runtime(options);
    auto doc = Engine::TemplateDocument::Parse(kGrid, "grid");
    double total = 0.0;
    for (auto _ : state) {
        Engine::SceneObject* slot = Engine::Instantiate(*doc);
        auto* grid = slot->transform()->Find("Creator")->GetComponent<Orvane::SlotCommonCreator>();
        // Only the rows are set here. The number of reels comes from the creator itself and has to
        // match kReels, or the check after the timing reports an error.
        grid->reelItemCount = rows;
        // Templates and parent are looked up before the clock starts, so the peer's time holds
        // cloning and activation alone.
        Engine::SceneObject* reelTemplate = grid->reelTemplate->sceneObject();
        Engine::SceneObject* symbolTemplate = grid->symbolTemplate->sceneObject();
        Engine::Transform* reels = grid->ReelParent.Get();

        const auto begin = std::chrono::steady_clock::now();
        if (creator) {
            grid->Create();
        } else {
            // Clones 6 reels and 6 x rows symbols: 30 symbols for 5 rows, 300 for 50.
            for (int r = 0; r < kReels; ++r) {
                Engine::SceneObject* reel = Engine::Instantiate(*reelTemplate, reels);
                reel->SetActive(true);
                for (int i = 0; i < rows; ++i) Engine::Instantiate(*symbolTemplate, reel->transform())->SetActive(true);
            }
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        // The benchmarks use manual time, so the library knows an iteration's length only from
        // this call. The separate total feeds ns_per_symbol.
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
        // Checked after the clock is read, so it costs no measured time. Only the first reel's
        // symbols are counted.
        if (reels->childCount() != kReels || reels->GetChild(0)->childCount() != rows)
            state.SkipWithError("the grid is incomplete");
        // No frame is stepped in this loop, so the grid is destroyed at once rather than left to
        // pile up across iterations.
        Engine::DestroyImmediate(slot);
    }
    // The cost of the reels is spread over the symbols: one reel per 5 symbols at 5 rows, one per
    // 50 at 50. For example, 10 iterations of 300 symbols taking 0.003 s in total give 1000 ns.
    state.counters["ns_per_symbol"] =
        total * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(kReels * rows));
}

void BM_SlotGridCreate(benchmark::State& state) { RunGrid(state, true); }
void BM_SlotGridPlainClones(benchmark::State& state) { RunGrid(state, false); }

}  // namespace

// The argument is the number of rows; both benchmarks need the same values to be comparable.
BENCHMARK(BM_SlotGridCreate)->Arg(5)->Arg(50)->UseManualTime();
BENCHMARK(BM_SlotGridPlainClones)->Arg(5)->Arg(50)->UseManualTime();

BENCHMARK_MAIN();
