#pragma once
// Structural checks of PNG and JPEG files, run before the bytes reach the decoders (libpng
// and libjpeg through SDL2_image). They walk the file as a decoder will, refuse what is cut
// short or malformed with a message that names the problem, and give the declared image size
// so that it can be bounded before the decoder allocates the whole image. Engine internal.
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

/// Every chunk lies within the file, IHDR comes first and IEND ends it; `width` and `height`
/// as IHDR declares them.
bool CheckPngChunks(std::span<const std::uint8_t> png, std::uint64_t& width, std::uint64_t& height,
                    std::string& error);

/// Every marker segment lies within the file, every Huffman table is well formed and a frame
/// header (SOFn) comes before the first scan; `width` and `height` as it declares them.
bool CheckJpegSegments(std::span<const std::uint8_t> jpeg, std::uint64_t& width, std::uint64_t& height,
                       std::string& error);

}  // namespace Engine
