// Reflection registration of the stand-in types (engine/anim/StandIns.h) and the UI
// gradient effect.
#include "engine/anim/StandIns.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/GradientEffect.h"

namespace Engine {

// Declared outside the unnamed namespace below, so the function has external linkage and other
// source files can call it.
void RegisterStandInTypes(Registry& r);

namespace {

// Registers the two renderer components. Each names Renderer as its base and has a component
// factory, and only members declared by the class itself are listed here.
void RegisterStandInRenderers(Registry& r) {
    // The widths, colours and flags are bound as plain fields, but positionCount is a property:
    // writing it runs SetPositionCount, which resizes the point list. Scripts must set the count
    // before calling SetPosition, because an index at or beyond it throws.
    r.Add<LineRenderer>("Engine::LineRenderer", TypeKind::Class)
        .ScriptPath("Host.Engine.LineRenderer")
        .Base<Renderer>()
        .Factory(ComponentFactoryFor<LineRenderer>())
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Method("SetPosition", &LineRenderer::SetPosition, {"index", "position"})
        .Method("GetPosition", &LineRenderer::GetPosition, {"index"})
        .Method("SetPositions", &LineRenderer::SetPositions, {"positions"});
    r.Add<SkinnedMeshRenderer>("Engine::SkinnedMeshRenderer", TypeKind::Class)
        .ScriptPath("Host.Engine.SkinnedMeshRenderer")
        .Base<Renderer>()
        .Factory(ComponentFactoryFor<SkinnedMeshRenderer>())
        .Field("localBounds", &SkinnedMeshRenderer::localBounds)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

// The three types here are exposed in three different ways: a component, a value and a host-owned
// class.
void RegisterObjects(Registry& r) {
    r.Add<Light>("Engine::Light", TypeKind::Class)
        .ScriptPath("Host.Engine.Light")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<Light>())
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
    // Registered as a struct with a default constructor, and with neither a base nor a component
    // factory, unlike Light above.
    r.Add<AnimatorController>("Engine::AnimatorController", TypeKind::Struct)
        .ScriptPath("Host.Engine.AnimatorController")
        .Constructor<>()
        .Field("name", &AnimatorController::name)
        .Field("animationClips", &AnimatorController::animationClips);
    // No constructor or factory is registered, so FromBundle is the way offered here to obtain an
    // atlas. Both properties are given a getter only.
    r.Add<SpriteAtlas>("Engine::SpriteAtlas", TypeKind::HostClass)
        .ScriptPath("Host.Engine.SpriteAtlas")
        .Property("name", &SpriteAtlas::name)
        .Property("spriteCount", &SpriteAtlas::spriteCount)
        .Method("GetSprite", &SpriteAtlas::GetSprite, {"name"})
        .StaticMethod("FromBundle", [](AssetBundle* bundle, const std::string& texture) {
            // The native function takes a reference, so a null bundle from a script must be turned
            // into a null result before the dereference.
            return bundle != nullptr ? SpriteAtlas::FromBundle(*bundle, texture) : nullptr;
        }, {"bundle", "textureName"});
}

// Both types are registered as static: their members are called on the type itself, and no factory
// or constructor is given.
void RegisterServices(Registry& r) {
    // Getters without setters, bound as functions, so a value is worked out when it is asked for
    // and not stored at registration.
    r.Add<SystemInfo>("Engine::SystemInfo", TypeKind::Static)
        .ScriptPath("Host.Engine.SystemInfo")
        .StaticProperty("deviceModel", &SystemInfo::deviceModel)
        .StaticProperty("deviceName", &SystemInfo::deviceName)
        .StaticProperty("deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier)
        .StaticProperty("operatingSystem", &SystemInfo::operatingSystem)
        .StaticProperty("systemMemorySize", &SystemInfo::systemMemorySize)
        .StaticProperty("processorCount", &SystemInfo::processorCount)
        .StaticProperty("graphicsDeviceName", &SystemInfo::graphicsDeviceName);
    r.Add<Resources>("Engine::Resources", TypeKind::Static)
        .ScriptPath("Host.Engine.Resources")
        .StaticMethod("Load", &Resources::Load, {"path"})
        .StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}

void RegisterGradientEffect(Registry& r) {
    // The script path ends in UI.Gradient while the registered name is GradientEffect, so a rename
    // on one side must leave the other string as it is.
    r.Add<GradientEffect>("Engine::GradientEffect", TypeKind::Class)
        .ScriptPath("Host.Engine.UI.Gradient")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<GradientEffect>())
        .Field("topColor", &GradientEffect::topColor)
        .Field("bottomColor", &GradientEffect::bottomColor);
}

}  // namespace

// The entry point of this module; the helpers above are local to this source file and are reached
// only from here.
void RegisterStandInTypes(Registry& r) {
    // When BeginModule returns false, none of the types below are added.
    if (!r.BeginModule("engine.standins")) return;
    RegisterStandInRenderers(r);
    RegisterObjects(r);
    RegisterServices(r);
    RegisterGradientEffect(r);
}

}  // namespace Engine
