/*
 * Sets the sorting order of a list of particle systems and restarts them from the beginning.
 */
#include "effects/EffectLayer.h"

#include <cstddef>

namespace Orvane {

void EffectLayer::SetOrderinLayer(int order, bool recursion) {
    // With recursion, order 10 and an empty second entry, the first and third systems get 10 and
    // 12.
    for (std::size_t i = 0; i < particleSystems.size(); ++i)
        if (Engine::ParticleSystem* system = particleSystems[i].Get())
            system->renderer()->sortingOrder = recursion ? order + static_cast<int>(i) : order;
}

void EffectLayer::Play(bool isAll) {
    // Without isAll this pass still clears the systems that the second loop leaves stopped.
    for (const auto& ref : particleSystems)
        if (Engine::ParticleSystem* system = ref.Get()) {
            system->Stop(true);
            system->Clear(true);
        }
    for (std::size_t i = 0; i < particleSystems.size() && (isAll || i == 0); ++i)
        if (Engine::ParticleSystem* system = particleSystems[i].Get()) {
            system->Simulate(0.0f, true, true);
            system->Play();
        }
}

}  // namespace Orvane
