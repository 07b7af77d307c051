#include "effects/EffectsRegistration.h"
#include "engine/reflect/Registry.h"

namespace Orvane {

void RegisterFlyTypes(Engine::Registry&) {}

}  // namespace Orvane
