// Reflection registration of the tween layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterTweenTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
