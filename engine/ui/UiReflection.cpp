// Reflection registration of the ui layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterUiTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
