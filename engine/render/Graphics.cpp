/*
 * Runs named shader functions over CPU images and supplies the helpers they need to read and write
 * pixels. Blit finds the shader by the material's shader name in one process-wide map, makes the
 * destination match the source in size, then calls it. Both Sample overloads check the buffer
 * length and share one bilinear routine, where v runs upward although rows are stored top first.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace Engine {

namespace {
// Built on first use, so a shader can be registered from another file's static initialiser
// whatever the initialisation order.
std::map<std::string, ShaderFunction, std::less<>>& Shaders() {
    static std::map<std::string, ShaderFunction, std::less<>> shaders;
    return shaders;
}
}  // namespace

void ShaderLibrary::Register(const std::string& name, ShaderFunction shader) { Shaders()[name] = std::move(shader); }

void ShaderLibrary::Unregister(const std::string& name) { Shaders().erase(name); }

// The result points into the map: Unregister leaves it dangling, and registering the name again
// changes the function behind it.
const ShaderFunction* ShaderLibrary::Find(const std::string& name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : &it->second;
}

void Graphics::Blit(const PixelImage& source, PixelImage& destination, const Material* material) {
    if (material == nullptr) {
        if (&destination != &source) destination = source;
        return;
    }
    const ShaderFunction* shader = ShaderLibrary::Find(material->shaderName());
    if (shader == nullptr) throw NotFoundError("no shader named '" + material->shaderName() + "'");
    if (&destination == &source) {
        // A shader reads the source while writing: work on a copy.
        const PixelImage copy = source;
        // Recurses only once, since the copy is a different object from the destination.
        Blit(copy, destination, material);
        return;
    }
    if (destination.width != source.width || destination.height != source.height ||
        destination.rgba.size() != source.rgba.size())
        destination = PixelImage(source.width, source.height);
    (*shader)(source, destination, *material);
}

namespace {
Color SampleRgba(const std::uint8_t* rgba, int width, int height, float u, float v) {
    if (width <= 0 || height <= 0 || rgba == nullptr) return Color::clear;
    const auto channel = [&](int x, int y, int c) {
        return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] / 255.0f;
    };
    // Texel centres at (i + 0.5) / size; v = 0 is the bottom row (the last stored row).
    const float fx = std::clamp(u * width - 0.5f, 0.0f, static_cast<float>(width - 1));
    // With a height of 4, v = 0 gives 3.5, clamped to row 3 at the bottom; v = 1 gives -0.5,
    // clamped to row 0.
    const float fy = std::clamp((1.0f - v) * height - 0.5f, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // On the last column or row the neighbour is the pixel itself, which keeps the reads inside
    // the image.
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const float tx = fx - x0;
    const float ty = fy - y0;
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float top = channel(x0, y0, c) * (1 - tx) + channel(x1, y0, c) * tx;
        const float bottom = channel(x0, y1, c) * (1 - tx) + channel(x1, y1, c) * tx;
        out[c] = top * (1 - ty) + bottom * ty;
    }
    return {out[0], out[1], out[2], out[3]};
}
}  // namespace

Color Graphics::Sample(const PixelImage& image, float u, float v) {
    if (image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) return Color::clear;
    return SampleRgba(image.rgba.data(), image.width, image.height, u, v);
}

Color Graphics::Sample(const Texture2D& texture, float u, float v) {
    if (texture.pixels().size() < static_cast<std::size_t>(texture.width()) * texture.height() * 4)
        return Color::clear;
    return SampleRgba(texture.pixels().data(), texture.width(), texture.height(), u, v);
}

void Graphics::Store(PixelImage& image, int x, int y, const Color& color) {
    std::uint8_t* p = image.Pixel(x, y);
    const float channels[4] = {color.r, color.g, color.b, color.a};
    // Clamping stops out-of-range channels from wrapping in the cast: 1.2 is stored as 255, while
    // 0.5 becomes 127.5 and rounds to 128.
    for (int c = 0; c < 4; ++c)
        p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
}

}  // namespace Engine
