// Reflection registration of the text layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterTextTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
