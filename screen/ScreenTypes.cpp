/*
 * A false from BeginModule("screen") skips both groups below, but the effects layer has been asked
 * to register by then.
 */
#include "screen/ScreenTypes.h"

#include "effects/EffectsTypes.h"
#include "engine/reflect/Registry.h"
#include "screen/ScreenRegistration.h"

namespace Orvane {

void RegisterScreenTypes() {
    RegisterEffectsTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("screen")) return;
    RegisterScreenAdapterTypes(r);
    RegisterUiHelperTypes(r);
}

}  // namespace Orvane
