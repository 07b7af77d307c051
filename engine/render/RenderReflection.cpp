// Reflection registration of the render layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterRenderTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
