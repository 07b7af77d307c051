/*
 * Runs the shared grid algorithm with callbacks that do nothing, and takes over another creator's
 * timings.
 */
#include "slots/SlotCommonCreator.h"

#include "slots/GridBuild.h"
#include "slots/SlotErrors.h"
#include "slots/ThalorReelCreator.h"

namespace Orvane {

namespace {
void Nothing(const Engine::Component&) {}
}  // namespace

void SlotCommonCreator::Create() { ReelGrid::CreateGrid(*this, "SlotCommonCreator.Create", Nothing, Nothing); }

void SlotCommonCreator::AddSymbol(CommonSlotSymbolList* reel, float symbolHight) {
    ReelGrid::AddSymbols(*this, "SlotCommonCreator.AddSymbol", reel, symbolHight, Nothing);
}

void SlotCommonCreator::CopyCurve() {
    if (!Alive(creator)) {
        SlotError("SlotCommonCreator.CopyCurve", *this, "no creator");
        return;
    }
    // The casts limit the assignment to the ReelTimings part, so templates, counts and ReelParent
    // keep this creator's values.
    static_cast<ReelTimings&>(*this) = static_cast<const ReelTimings&>(*creator);
}

}  // namespace Orvane
