/*
 * Registers the keyframe curve types, and returns without doing so when BeginModule answers false.
 */
#include "engine/templates/TemplateTypes.h"

#include "engine/reflect/Registry.h"
#include "engine/templates/AnimationCurve.h"

namespace Engine {

void RegisterTemplateTypes(Registry& registry) {
    if (!registry.BeginModule("engine.templates")) return;
    RegisterAnimationCurveTypes(registry);
}

}  // namespace Engine
