/*
 * Fills the reflection registry with the engine's types by calling one registration function per
 * group of types. The functions are declared here by hand, so a new group needs both a declaration
 * and a call in RegisterEngineTypes.
 */
#include "engine/core/EngineTypes.h"

#include "engine/reflect/Registry.h"

namespace Engine {

// Each type registers itself beside its implementation.
void RegisterObjectType(Registry& r);
void RegisterComponentType(Registry& r);
void RegisterBehaviourType(Registry& r);
void RegisterSceneObjectType(Registry& r);
void RegisterTransformTypes(Registry& r);
void RegisterRectTransformTypes(Registry& r);
void RegisterTimeType(Registry& r);
void RegisterApplicationTypes(Registry& r);
void RegisterDebugType(Registry& r);
void RegisterRandomType(Registry& r);
void RegisterMathfType(Registry& r);
void RegisterTaskTypes(Registry& r);
void RegisterTemplateTypes(Registry& r);
void RegisterAssetTypes(Registry& r);
void RegisterWebRequestTypes(Registry& r);
void RegisterUiTypes(Registry& r);
void RegisterRenderTypes(Registry& r);
void RegisterTextTypes(Registry& r);
void RegisterAudioTypes(Registry& r);
void RegisterTweenTypes(Registry& r);
void RegisterAnimationTypes(Registry& r);
void RegisterRayTypes(Registry& r);
void RegisterStandInTypes(Registry& r);

void RegisterEngineTypes() {
    Registry& r = Registry::Instance();
    // BeginModule turns down a module that was begun before, which makes repeated calls return
    // without adding types twice.
    if (!r.BeginModule("engine")) return;
    RegisterMathTypes(r);
    RegisterRayTypes(r);
    RegisterMathfType(r);
    // Base types go in before the types that name them as their base: Object, then Component, then
    // Behaviour. Keep that order when adding calls.
    RegisterObjectType(r);
    RegisterComponentType(r);
    RegisterBehaviourType(r);
    RegisterSceneObjectType(r);
    RegisterTransformTypes(r);
    RegisterRectTransformTypes(r);
    RegisterTimeType(r);
    RegisterApplicationTypes(r);
    RegisterDebugType(r);
    RegisterRandomType(r);
    RegisterTaskTypes(r);
    RegisterTemplateTypes(r);
    RegisterAssetTypes(r);
    RegisterWebRequestTypes(r);
    RegisterRenderTypes(r);
    RegisterTextTypes(r);
    RegisterUiTypes(r);
    RegisterAudioTypes(r);
    RegisterTweenTypes(r);
    RegisterAnimationTypes(r);
    RegisterStandInTypes(r);
}

}  // namespace Engine
