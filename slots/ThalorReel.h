#pragma once
// One themed reel: its symbols in creation order (index 0 = the lowest) and the creator
// that made it (none for a reel placed by hand). At Start it hands its creator to every
// symbol of its list.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane {

class ThalorReelCreator;
class ThalorSymbol;

class ThalorReel : public Engine::Behaviour {
public:
    Engine::Ref<ThalorReelCreator> creator;
    std::vector<Engine::Ref<ThalorSymbol>> list;

protected:
    void Start() override;
};

}  // namespace Orvane
