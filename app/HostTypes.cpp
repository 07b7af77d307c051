/*
 * Makes the host's types known by calling each library's registration function in turn; RunHost
 * does this before it writes the --api text or boots.
 */
#include "app/HostTypes.h"

#include "app/LaunchArguments.h"

#include "boot/BootTypes.h"
#include "effects/EffectsTypes.h"
#include "minigames/MinigamesTypes.h"
#include "screen/ScreenTypes.h"
#include "services/ServicesTypes.h"
#include "slots/SlotsTypes.h"

namespace Orvane::App {

void RegisterHostTypes() {
    RegisterBootTypes();
    RegisterEffectsTypes();
    RegisterSlotsTypes();
    RegisterMinigamesTypes();
    RegisterScreenTypes();
    RegisterServicesTypes();
    RegisterLaunchTypes();
}

}  // namespace Orvane::App
