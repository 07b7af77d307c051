/*
 * Passes the reel's creator to its symbols at Start, skipping entries that resolve to null.
 */
#include "slots/ThalorReel.h"

#include "slots/ThalorReelCreator.h"
#include "slots/ThalorSymbol.h"

namespace Orvane {

void ThalorReel::Start() {
    for (const auto& symbol : list)
        if (ThalorSymbol* s = symbol.Get()) s->creator = creator;
}

}  // namespace Orvane
