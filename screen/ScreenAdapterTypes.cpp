#include "engine/reflect/Registry.h"
#include "screen/ScreenRegistration.h"

namespace Orvane {

void RegisterScreenAdapterTypes(Engine::Registry&) {}

}  // namespace Orvane
