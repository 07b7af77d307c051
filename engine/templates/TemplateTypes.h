#pragma once
// Registration of the value types that templates need beyond the core engine types
// (keyframe curves). Idempotent; RegisterEngineTypes calls it.

namespace Engine {

class Registry;

void RegisterTemplateTypes(Registry& registry);

}  // namespace Engine
