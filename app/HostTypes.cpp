/*
 * Registers the host's script-visible types, boot first, then effects.
 */
#include "app/HostTypes.h"

#include "boot/BootTypes.h"
#include "effects/EffectsTypes.h"

namespace Orvane::App {

void RegisterHostTypes() {
    RegisterBootTypes();
    RegisterEffectsTypes();
}

}  // namespace Orvane::App
