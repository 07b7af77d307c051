#pragma once
// The drawing order and replay of a group of particle systems (set in the scene). Entries
// that are none are skipped (they keep their place in the numbering).
//   SetOrderinLayer(order, recursion)  system i (from 0) draws at order + i with
//                                      `recursion`, else every one at `order`
//   Play(isAll)                        stops and clears every system with its children,
//                                      then restarts from time 0 every system, or only
//                                      the first entry without `isAll`
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane {

class EffectLayer : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;

    void SetOrderinLayer(int order, bool recursion);
    void Play(bool isAll);
};

}  // namespace Orvane
