/*
 * Leaves the grid building to ReelGrid and supplies the callbacks that set the back reference, so
 * that cells made by Create and those added later by AddSymbol both point to this creator.
 */
#include "slots/ThalorReelCreator.h"

#include "slots/GridBuild.h"
#include "slots/ThalorReel.h"
#include "slots/ThalorSymbol.h"

namespace Orvane {

void ThalorReelCreator::Create() {
    ReelGrid::CreateGrid(
        *this, "ThalorReelCreator.Create", [this](ThalorReel& reel) { reel.creator = this; },
        [this](ThalorSymbol& cell) { cell.creator = this; });
}

void ThalorReelCreator::AddSymbol(ThalorReel* reel, float symbolHight) {
    ReelGrid::AddSymbols(*this, "ThalorReelCreator.AddSymbol", reel, symbolHight,
                         [this](ThalorSymbol& cell) { cell.creator = this; });
}

}  // namespace Orvane
