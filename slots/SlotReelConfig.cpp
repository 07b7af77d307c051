/*
 * Lays out a reel whose symbols span different numbers of cells, and starts its first spin step.
 * Both operations check every symbol reference before they move anything, so a refused call leaves
 * the positions as they were.
 */
#include "slots/SlotReelMgr.h"

#include <string>

#include "engine/core/Transform.h"
#include "engine/tween/ShortcutExtensions.h"
#include "engine/tween/Tweener.h"
#include "slots/SlotErrors.h"

namespace Orvane {

namespace {

void Place(Symbol& symbol, float y, float symbolHeight) {
    symbol.transform()->SetLocalPosition(Engine::Vector3(0, y, 0));
    symbol.SetHight(0, symbolHeight);
}

}  // namespace

bool SlotReelConfig::CheckSymbols(const char* operation, std::size_t needed) const {
    if (symbls.size() < needed) {
        SlotError(operation, *this,
                  "needs at least " + std::to_string(needed) + " symbols in symbls, has " + std::to_string(symbls.size()));
        return false;
    }
    // Tests all entries, not just the first `needed`, because Init dereferences each one without a
    // further check.
    for (std::size_t i = 0; i < symbls.size(); ++i) {
        if (!Alive(symbls[i])) {
            SlotError(operation, *this, "no symbol at symbls[" + std::to_string(i) + "]");
            return false;
        }
    }
    return true;
}

void SlotReelConfig::Init() {
    if (!Alive(reelMgr)) {
        SlotError("SlotReelConfig.Init", *this, "no reelMgr");
        return;
    }
    if (!CheckSymbols("SlotReelConfig.Init", 1)) return;
    const SlotReelMgr& mgr = *reelMgr;
    startCurve = mgr.startCurve;
    loopCurve = mgr.loopCurve;
    wild3Curve = mgr.wild3Curve;
    startSpeed = mgr.startSpeed;
    loopSpeed = mgr.loopSpeed;
    endSpeed = mgr.endSpeed;
    symbolHeight = mgr.symbolHeight;
    symbolWidth = mgr.symbolWidth;

    const int n = static_cast<int>(symbls.size());
    const int mid = n / 2;
    auto cells = [this](int i) { return symbls[static_cast<std::size_t>(i)]->symbolMultpl; };
    auto at = [this](int i) -> Symbol& { return *symbls[static_cast<std::size_t>(i)]; };
    Place(at(mid), 0, symbolHeight);
    int below = 0;
    // A symbol's own cells are added before it is placed, since y is its bottom edge. With cells
    // 2, 1, 3, 1 and height 100, mid is 2: index 1 lands at -100 and index 0 at -300.
    for (int j = mid - 1; j >= 0; --j) {
        below += cells(j);
        Place(at(j), -(symbolHeight * static_cast<float>(below)), symbolHeight);
    }
    int above = cells(mid);
    // Above the middle the own cells are added after placing: in the same example index 3 lands at
    // 300, on top of the middle's three cells.
    for (int k = mid + 1; k < n; ++k) {
        Place(at(k), static_cast<float>(above) * symbolHeight, symbolHeight);
        above += cells(k);
    }
}

void SlotReelConfig::Play() {
    if (!CheckSymbols("SlotReelConfig.Play", 2)) return;
    // With height 100 and two cells in symbls[1] the step is -200; being relative, it starts from
    // wherever the reel stands.
    const float step = -(symbolHeight * static_cast<float>(symbls[1]->symbolMultpl));
    auto tween = Engine::ShortcutExtensions::DOLocalMoveY(*transform(), step, startSpeed);
    tween->SetRelative(true);
    if (startCurve.length() > 0) tween->SetEase(startCurve);
}

}  // namespace Orvane
