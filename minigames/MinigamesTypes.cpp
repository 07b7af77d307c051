/*
 * Registers the effects types first, then opens the "minigames" module; when BeginModule refuses,
 * it returns without adding the games' types.
 */
#include "minigames/MinigamesTypes.h"

#include "effects/EffectsTypes.h"
#include "engine/reflect/Registry.h"
#include "minigames/MinigamesRegistration.h"

namespace Orvane {

void RegisterMinigamesTypes() {
    RegisterEffectsTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("minigames")) return;
    RegisterLuckyWheelTypes(r);
    RegisterKenoTypes(r);
    RegisterPlinkoTypes(r);
}

}  // namespace Orvane
