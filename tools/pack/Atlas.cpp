/*
 * Turns a list of encoded images into one PNG texture and one sprite asset per image. PackAtlas
 * decodes the images, tries texture sizes from small to large until stb_rect_pack places all
 * rectangles, copies the pixels onto a blank RGBA canvas, encodes it and then records where each
 * sprite landed. Source images, decoded images and rectangles share one index, carried in the
 * rectangle's id. ProbeImage applies the same signature test and decoder to a single image to
 * learn its size.
 */
#include "tools/pack/Atlas.h"

#include <cstring>
#include <memory>
#include <utility>

#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include "engine/assets/ImageDecoder.h"
#include "tools/pack/PackError.h"

namespace Orvane::Pack {
namespace {

// Sprites are decoded as the host decodes them (the same decoders and limits).
using Decoded = Engine::DecodedImage;

// Looks only at the leading signature bytes, so a true result does not mean the image decodes. The
// size tests come first because the input may be shorter than a signature; empty input gives
// false.
bool IsPngOrJpeg(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) return true;
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Decoded Decode(const SourceImage& image) {
    if (!IsPngOrJpeg(image.bytes)) throw PackError::In(image.source, "is not a PNG or JPEG image");
    Decoded d;
    std::string error;
    if (!Engine::DecodeImage(image.bytes, d, error)) throw PackError::In(image.source, "cannot be decoded: " + error);
    return d;
}

// The candidate texture sizes, smallest first: 16x16, 32x16, 32x32, 64x32, ...
std::vector<std::pair<int, int>> Sizes(int maxSize) {
    std::vector<std::pair<int, int>> sizes;
    // Doubling the width when the sides are equal and the height otherwise keeps the width equal
    // to or twice the height. A maxSize of 100 ends the list at 64x64, and one below 16 gives an
    // empty list, which PackAtlas reports as sprites that do not fit.
    for (int w = 16, h = 16; w <= maxSize && h <= maxSize;) {
        sizes.emplace_back(w, h);
        if (w == h) w *= 2;
        else h *= 2;
    }
    return sizes;
}

void PngWrite(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// Decodes the whole image rather than just its header, so damaged pixel data is caught too. The
// outputs are written only on success.
void ProbeImage(const std::vector<std::uint8_t>& bytes, const std::string& source, int& width, int& height) {
    Decoded d;
    std::string error;
    if (!IsPngOrJpeg(bytes) || !Engine::DecodeImage(bytes, d, error))
        throw PackError::In(source, "is not a PNG or JPEG image");
    width = d.width;
    height = d.height;
}

PackedAtlas PackAtlas(const AtlasDesc& desc, const std::vector<SourceImage>& images, const Description& description) {
    std::vector<Decoded> decoded;
    decoded.reserve(images.size());
    for (const SourceImage& image : images) {
        decoded.push_back(Decode(image));
        const Decoded& d = decoded.back();
        // An oversized image is rejected here by name; otherwise the packer would fail at each
        // size and only the atlas as a whole could be blamed.
        if (d.width > desc.maxSize || d.height > desc.maxSize)
            throw PackError::In(image.source, "is " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                                                  ", larger than the atlas maxSize " + std::to_string(desc.maxSize));
    }

    const int pad = desc.padding;
    std::vector<stbrp_rect> rects(images.size());
    int width = 0, height = 0;
    bool packed = false;
    for (const auto& [w, h] : Sizes(desc.maxSize)) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // The packer writes its results into the rectangles, so each attempt starts from fresh
            // ones.
            rects[i] = stbrp_rect{};
            rects[i].id = static_cast<int>(i);
            rects[i].w = decoded[i].width + pad;
            rects[i].h = decoded[i].height + pad;
        }
        // The target is `pad` larger than the texture so that the padding after the last
        // sprite of a row or column may fall outside it.
        std::vector<stbrp_node> nodes(static_cast<std::size_t>(w + pad));
        stbrp_context context;
        // With pad 2, two sprites 15 wide take 17 each, 34 together, and fit the widened target of
        // a 32-pixel texture: 15 + 2 + 15 = 32. One node per unit of target width keeps the packer
        // from rounding widths.
        stbrp_init_target(&context, w + pad, h + pad, nodes.data(), static_cast<int>(nodes.size()));
        if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1) {
            width = w;
            height = h;
            packed = true;
            break;
        }
    }
    if (!packed)
        description.Fail(desc.field, "its " + std::to_string(images.size()) + " sprites do not fit into " +
                                         std::to_string(desc.maxSize) + "x" + std::to_string(desc.maxSize) +
                                         " pixels; raise \"maxSize\" or split the atlas");

    // Zero-filled, so pixels no sprite covers, the padding included, stay fully transparent.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (const stbrp_rect& r : rects) {
        const Decoded& d = decoded[static_cast<std::size_t>(r.id)];
        // Rows are copied one by one because the texture is usually wider than the sprite. In a
        // 32-wide texture, row 1 of a sprite at (17, 0) starts at byte (1 * 32 + 17) * 4 = 196.
        for (int row = 0; row < d.height; ++row)
            std::memcpy(&pixels[(static_cast<std::size_t>(r.y + row) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(r.x)) * 4],
                        d.rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(d.width) * 4,
                        static_cast<std::size_t>(d.width) * 4);
    }

    PackedAtlas atlas;
    atlas.texture.path = "assets/atlases/" + desc.name + ".png";
    atlas.texture.kind = AssetKind::Texture;
    atlas.texture.entry = atlas.texture.path;
    // PNG data is already deflated, so the zip entry is stored as it is.
    atlas.texture.compress = false;
    if (!stbi_write_png_to_func(PngWrite, &atlas.texture.bytes, width, height, 4, pixels.data(), width * 4))
        throw PackError::At(description.Json().Name(), description.Json().LineOf(desc.field), desc.field,
                            "the atlas texture could not be encoded");

    // The packer puts the rectangles back in input order before it returns, which keeps the
    // sprites in the order of the images.
    for (const stbrp_rect& r : rects) {
        const std::size_t i = static_cast<std::size_t>(r.id);
        const Decoded& d = decoded[i];
        BundleAsset sprite;
        sprite.path = "assets/" + ToLower(images[i].source);
        sprite.kind = AssetKind::Sprite;
        sprite.entry = atlas.texture.entry;
        sprite.source = images[i].source;
        sprite.texture = atlas.texture.path;
        // Takes the decoded size, not r.w and r.h, which include the padding.
        sprite.rect = {r.x, r.y, d.width, d.height};
        sprite.pivot = desc.pivot;
        // Pivots are matched by exact source path and override the atlas default; if a path is
        // listed twice, the later entry wins.
        for (const auto& [path, pivot] : desc.pivots)
            if (path == images[i].source) sprite.pivot = pivot;
        atlas.sprites.push_back(std::move(sprite));
    }
    // A pivot that matches no image is an error, so a mistyped path does not silently leave a
    // sprite with the default pivot.
    for (std::size_t p = 0; p < desc.pivots.size(); ++p) {
        bool used = false;
        for (const SourceImage& image : images) used = used || image.source == desc.pivots[p].first;
        if (!used)
            description.Fail(MemberPath(MemberPath(desc.field, "pivots"), desc.pivots[p].first),
                             "names no image of this atlas");
    }
    return atlas;
}

}  // namespace Orvane::Pack
