#pragma once
// A table of easing curves by name. `dict` is filled from `curveConfig`, in array order,
// when the component is created in the scene (Awake); a repeated name is logged as an
// error and the curves from it on are not registered.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/templates/AnimationCurve.h"

namespace Orvane {

struct CurVeConfig {
    std::string curveName;
    Engine::AnimationCurve curve;
};

class CommonSlotReelCurveConfig : public Engine::Behaviour {
public:
    std::vector<CurVeConfig> curveConfig;
    std::map<std::string, Engine::AnimationCurve> dict;

    /// The curve registered under `curveName`, or none.
    std::optional<Engine::AnimationCurve> GetAnimationCurve(const std::string& curveName) const;

protected:
    void Awake() override;
};

}  // namespace Orvane
