#pragma once
// Sprite atlases: images packed into one PNG texture, each image becoming a sprite asset
// that names the texture, its rectangle (pixels; x, y is the rectangle's top-left pixel,
// rows counted from the texture's top row, as the engine's textures are stored) and its
// pivot.
//
// Packing is deterministic: images go in source-path order, the texture is the smallest
// power-of-two size (width, then width and height alternately doubled, up to maxSize) the
// packer fits them into, and sprites are `padding` transparent pixels apart.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Bundle.h"
#include "tools/pack/Description.h"

namespace Orvane::Pack {

struct SourceImage {
    std::string source;               ///< source path (relative to the source folder)
    std::vector<std::uint8_t> bytes;  ///< encoded PNG or JPEG
};

struct PackedAtlas {
    BundleAsset texture;              ///< kind texture: "assets/atlases/<name>.png"
    std::vector<BundleAsset> sprites; ///< one per image, in the images' order
};

/// Packs `images` as `desc` says. Raises PackError naming the image that cannot be decoded
/// or does not fit, or the description field whose sprites do not fit together.
PackedAtlas PackAtlas(const AtlasDesc& desc, const std::vector<SourceImage>& images, const Description& description);

/// The size of an encoded PNG or JPEG image; raises PackError naming `source` when the
/// bytes are not one.
void ProbeImage(const std::vector<std::uint8_t>& bytes, const std::string& source, int& width, int& height);

}  // namespace Orvane::Pack
