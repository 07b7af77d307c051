#include "effects/EffectsRegistration.h"
#include "engine/reflect/Registry.h"

namespace Orvane {

void RegisterVisualEffectTypes(Engine::Registry&) {}

}  // namespace Orvane
