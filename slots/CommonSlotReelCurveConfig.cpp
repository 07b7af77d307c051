/*
 * Builds a name-to-curve map when the component awakes and answers lookups with copies, so a
 * caller cannot alter the stored curve through the result.
 */
#include "slots/CommonSlotReelCurveConfig.h"

#include "slots/SlotErrors.h"

namespace Orvane {

void CommonSlotReelCurveConfig::Awake() {
    dict.clear();
    for (const CurVeConfig& entry : curveConfig) {
        // emplace never overwrites: for the names a, b, a, c the map ends up with the first a and
        // b.
        if (!dict.emplace(entry.curveName, entry.curve).second) {
            SlotError("CommonSlotReelCurveConfig", *this,
                      "repeated curve name \"" + entry.curveName + "\"; it and the curves after it are not registered");
            return;
        }
    }
}

std::optional<Engine::AnimationCurve> CommonSlotReelCurveConfig::GetAnimationCurve(const std::string& curveName) const {
    const auto it = dict.find(curveName);
    if (it == dict.end()) return std::nullopt;
    return it->second;
}

}  // namespace Orvane
