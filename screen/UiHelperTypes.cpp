#include "engine/reflect/Registry.h"
#include "screen/ScreenRegistration.h"

namespace Orvane {

void RegisterUiHelperTypes(Engine::Registry&) {}

}  // namespace Orvane
