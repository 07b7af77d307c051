#include "engine/core/EngineTypes.h"

namespace Engine {

void RegisterEngineTypes() {
    static const bool done = [] { return true; }();
    (void)done;
}

}  // namespace Engine
