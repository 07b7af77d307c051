// Reflection registration of the audio layer's script- and template-visible types.
#include "engine/reflect/Registry.h"

namespace Engine {

void RegisterAudioTypes(Registry& r) {
    (void)r;
}

}  // namespace Engine
