#pragma once
// The grid algorithm both reel creators run, over their own reel and cell types. The
// creator `C` has symbolTemplate, reelTemplate, reelCount, reelItemCount and ReelParent;
// a reel `R` has `list`. `onReel` / `onCell` stamp what a creator adds to each clone.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "slots/ReelGrid.h"
#include "slots/SlotErrors.h"

namespace Orvane::ReelGrid {

template <class R, class Cell, class OnCell>
void FillReel(Build& build, R& reel, Cell& symbolTemplate, int count, float symbolHight, OnCell onCell) {
    std::vector<Cell*> made;
    for (int i = 0; i < count; ++i) {
        Cell& cell = Place(build, symbolTemplate, reel.transform(), "Symbol_" + std::to_string(i + 1),
                           Engine::Vector3(0, static_cast<float>(i) * symbolHight, 0), true);
        onCell(cell);
        made.push_back(&cell);
    }
    for (Cell* cell : made) reel.list.emplace_back(cell);
}

/// AddSymbol: fills `reel`, or logs and leaves it untouched.
template <class C, class R, class OnCell>
void AddSymbols(C& creator, std::string_view operation, R* reel, float symbolHight, OnCell onCell) {
    if (reel == nullptr || reel->IsDestroyRequested()) {
        SlotError(operation, creator, "no reel");
        return;
    }
    if (!CheckTemplate(operation, creator, creator.symbolTemplate.Get(), "symbolTemplate")) return;
    Build build;
    try {
        FillReel(build, *reel, *creator.symbolTemplate, creator.reelItemCount, symbolHight, onCell);
        build.Commit();
    } catch (const std::exception& e) {
        SlotError(operation, creator, e.what());
    }
}

/// Create: the whole grid, or (after logging) nothing but what was there before.
template <class C, class OnReel, class OnCell>
void CreateGrid(C& creator, std::string_view operation, OnReel onReel, OnCell onCell) {
    if (!CheckTemplate(operation, creator, creator.reelTemplate.Get(), "reelTemplate") ||
        !CheckTemplate(operation, creator, creator.symbolTemplate.Get(), "symbolTemplate"))
        return;
    auto& reelTemplate = *creator.reelTemplate;
    auto& symbolTemplate = *creator.symbolTemplate;
    ParkTemplate(creator, reelTemplate);
    const float h = RectHeight(symbolTemplate);
    const float w = RectWidth(reelTemplate);
    Build build;
    try {
        for (int i = 0; i < creator.reelCount; ++i) {
            auto& reel = Place(build, reelTemplate, creator.ReelParent.Get(), "Reel_" + std::to_string(i + 1),
                               Engine::Vector3(w * static_cast<float>(i), 0, 0), false);
            onReel(reel);
            FillReel(build, reel, symbolTemplate, creator.reelItemCount, h, onCell);
        }
        build.Commit();
    } catch (const std::exception& e) {
        SlotError(operation, creator, e.what());
    }
}

}  // namespace Orvane::ReelGrid
