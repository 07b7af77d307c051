#pragma once
// Structural checks of PNG and JPEG files, run before the bytes reach stb_image. stb_image
// 2.27 trusts a PNG chunk's stated length when it sizes its buffer (a few bytes can ask
// for gigabytes) and a JPEG Huffman table's symbol counts (more than 256 overrun its
// tables). These checks walk the file as the decoder will and refuse what it would
// mishandle. Engine internal.
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

/// Every chunk lies within the file, IHDR comes first and IEND ends it.
bool CheckPngChunks(std::span<const std::uint8_t> png, std::string& error);

/// Every marker segment lies within the file and every Huffman table is well formed.
bool CheckJpegSegments(std::span<const std::uint8_t> jpeg, std::string& error);

}  // namespace Engine
