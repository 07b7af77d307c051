#pragma once
// Image-to-image drawing on the CPU: Graphics::Blit copies a source image to a destination
// through a material's shader. Shaders are C++ functions registered by name; a material
// names its shader and carries the parameters the shader reads. The camera's post-process
// components (engine/render/Camera.h) use this to turn the finished frame into the shown one.
#include <functional>
#include <map>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"

namespace Engine {

/// Writes `destination` (already sized as `source`) from `source` and the material's
/// parameters.
using ShaderFunction = std::function<void(const PixelImage& source, PixelImage& destination, const Material& material)>;

/// The process's shaders by name (main thread only).
class ShaderLibrary {
public:
    /// Registers (or replaces) the shader `name`.
    static void Register(const std::string& name, ShaderFunction shader);
    static void Unregister(const std::string& name);
    /// The shader `name`, or null.
    static const ShaderFunction* Find(const std::string& name);
};

class Graphics {
public:
    /// Sizes `destination` as `source` and fills it: with no material a copy; otherwise the
    /// material's shader runs. An unknown shader name raises NotFoundError (naming it).
    static void Blit(const PixelImage& source, PixelImage& destination, const Material* material = nullptr);

    /// Bilinear sample of `image` at normalised (u, v), (0, 0) = bottom-left as shader
    /// texture coordinates are; coordinates are clamped to the edges. Channels 0..1.
    static Color Sample(const PixelImage& image, float u, float v);
    /// The same for a texture (a material's texture parameter).
    static Color Sample(const Texture2D& texture, float u, float v);
    /// Writes a 0..1 colour (clamped, rounded) to pixel (x, y) (row 0 at the top).
    static void Store(PixelImage& image, int x, int y, const Color& color);
};

}  // namespace Engine
