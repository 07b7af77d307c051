#pragma once
// One reel of the grid: its symbols in creation order (index 0 = the lowest) and the
// named curves of the CommonSlotReelCurveConfig on its grandparent (looked up at Start;
// for a reel made by SlotCommonCreator the node above ReelParent).
//
// GetItem/RemoveAt with an index at or past the count return none / do nothing; a negative
// index is logged as an error and does the same.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/templates/AnimationCurve.h"
#include "slots/CommonSlotReelCurveConfig.h"
#include "slots/CommonSlotSymbol.h"

namespace Orvane {

class CommonSlotSymbolList : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<CommonSlotSymbol>> list;
    Engine::Ref<CommonSlotReelCurveConfig> curveConfig;

    int GetLength() const { return static_cast<int>(list.size()); }
    CommonSlotSymbol* GetItem(int index) const;
    void Add(CommonSlotSymbol* target) { list.emplace_back(target); }
    void RemoveAt(int index);
    /// The curve named `name` in `curveConfig`; none without a configuration or that name.
    std::optional<Engine::AnimationCurve> GetCurve(const std::string& name) const;

protected:
    void Start() override;
};

}  // namespace Orvane
