#include "services/ServicesTypes.h"

#include "boot/BootTypes.h"
#include "engine/reflect/Registry.h"

namespace Orvane {

void RegisterServicesTypes() {
    RegisterBootTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("services")) return;
}

}  // namespace Orvane
