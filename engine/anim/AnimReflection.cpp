// Reflection registration of the anim layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterAnimationTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
