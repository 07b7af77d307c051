// Reflection registration of the render layer's script- and template-visible types.
#include <memory>
#include <string>

#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"

namespace Engine {

// Each chain ties a C++ type to its script path and lists what scripts can reach; a member left
// out of the chain is not registered here. The brace lists name the parameters in call order, so
// they have to follow the C++ signatures.
void RegisterRenderTypes(Registry& r) {
    // Assigning shaderName goes through SetShaderName, while reading uses the member directly. The
    // typed Set and Get pairs take the property name as their first argument.
    r.Add<Material>("Engine::Material", TypeKind::HostClass)
        .ScriptPath("Host.Engine.Material")
        .Constructor<>()
        .Constructor<std::string>({"shaderName"})
        .Property("shaderName", &Material::shaderName,
                  [](Material& m, const std::string& name) { m.SetShaderName(name); })
        .Method("SetFloat", &Material::SetFloat, {"name", "value"})
        .Method("GetFloat", &Material::GetFloat, {"name"})
        .Method("SetVector", &Material::SetVector, {"name", "value"})
        .Method("GetVector", &Material::GetVector, {"name"})
        .Method("SetColor", &Material::SetColor, {"name", "value"})
        .Method("GetColor", &Material::GetColor, {"name"})
        .Method("SetTexture", &Material::SetTexture, {"name", "value"})
        .Method("GetTexture", &Material::GetTexture, {"name"})
        .Method("HasProperty", &Material::HasProperty, {"name"});

    // Width and height have getters only. The pixel buffer is sized from them once, in the
    // constructor (4 x 2 gives 32 bytes), and Pixel() computes offsets from width, so changing
    // either alone would make rows land in the wrong place. The constructor without arguments
    // gives a 0 x 0 image.
    r.Add<PixelImage>("Engine::PixelImage", TypeKind::HostClass)
        .ScriptPath("Host.Engine.PixelImage")
        .Constructor<>()
        .Constructor<int, int>({"width", "height"})
        .Property("width", [](const PixelImage& image) { return image.width; })
        .Property("height", [](const PixelImage& image) { return image.height; });

    // Both registrations share the name Blit and differ in their parameter lists, with or without
    // a material. The destination is a non-const reference because the call writes into it.
    r.Add<Graphics>("Engine::Graphics", TypeKind::Static)
        .ScriptPath("Host.Engine.Graphics")
        .StaticMethod("Blit", [](const PixelImage& source, PixelImage& destination) { Graphics::Blit(source, destination); },
                      {"source", "dest"})
        .StaticMethod("Blit",
                      [](const PixelImage& source, PixelImage& destination, const std::shared_ptr<Material>& material) {
                          // Graphics takes a plain pointer. The caller's shared_ptr keeps the
                          // material alive during the call, and an empty one arrives as null.
                          Graphics::Blit(source, destination, material.get());
                      },
                      {"source", "dest", "mat"});

    // No constructor is registered; instances come from the component factory at the end of the
    // chain. Properties given one accessor, such as main and pixelWidth, are read-only.
    r.Add<Camera>("Engine::Camera", TypeKind::Class)
        .ScriptPath("Host.Engine.Camera")
        .Base<Behaviour>()
        .StaticProperty("main", &Camera::main)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor)
        .Property("aspect", &Camera::aspect, &Camera::SetAspect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Factory(ComponentFactoryFor<Camera>());
}

}  // namespace Engine
