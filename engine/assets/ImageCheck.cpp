/*
 * Walks the framing of a PNG or JPEG held in memory and reads out its declared width and height
 * without decoding a pixel. CheckPngChunks steps from chunk to chunk by their lengths;
 * CheckJpegSegments steps from marker to marker and hands Huffman table bodies to
 * CheckHuffmanTables. Lengths are compared with the bytes that remain, by subtraction, before the
 * offset moves on. A refusal goes through ImageFail, which sets the message and returns false.
 */
#include "engine/assets/ImageCheck.h"

#include <cstring>

namespace Engine {
namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

bool ImageFail(std::string& error, const char* what) {
    error = std::string("damaged image (") + what + ")";
    return false;
}

/// One DHT segment body: tables of (class/id, 16 counts, symbols), as the decoder reads them.
bool CheckHuffmanTables(std::span<const std::uint8_t> body, std::string& error) {
    std::size_t at = 0;
    // Several tables may share one segment, so the walk goes on until the body is used up exactly.
    // A table with 12 symbols takes 17 + 12 = 29 bytes, and a second one would start at offset 29.
    while (at < body.size()) {
        if (body.size() - at < 17) return ImageFail(error, "bad JPEG Huffman table");
        const int tc = body[at] >> 4, th = body[at] & 15;
        if (tc > 1 || th > 3) return ImageFail(error, "bad JPEG Huffman table");
        std::size_t symbols = 0;
        for (std::size_t i = 1; i <= 16; ++i) symbols += body[at + i];
        if (symbols > 256 || body.size() - at - 17 < symbols) return ImageFail(error, "bad JPEG Huffman table");
        at += 17 + symbols;
    }
    return true;
}

/// SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool CheckPngChunks(std::span<const std::uint8_t> d, std::uint64_t& width, std::uint64_t& height,
                    std::string& error) {
    // The caller must have matched the 8-byte signature: with fewer than 8 bytes the subtraction
    // in the loop condition would wrap.
    std::size_t at = 8;  // after the signature
    bool first = true;
    while (d.size() - at >= 12) {
        const std::uint32_t length = Be32(d.data() + at);
        const std::uint8_t* type = d.data() + at + 4;
        // The 12 bytes are the length, type and checksum fields, which the loop condition has
        // already found present, so this subtraction cannot wrap.
        if (length > 0x7FFFFFFFu || d.size() - at - 12 < length) return ImageFail(error, "PNG chunk runs past the file");
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) return ImageFail(error, "PNG without IHDR");
            width = Be32(d.data() + at + 8);
            height = Be32(d.data() + at + 12);
        }
        first = false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return ImageFail(error, "truncated PNG");
}

bool CheckJpegSegments(std::span<const std::uint8_t> d, std::uint64_t& width, std::uint64_t& height,
                       std::string& error) {
    if (d.size() < 2 || d[0] != 0xFF || d[1] != 0xD8) return ImageFail(error, "no JPEG start marker");
    std::size_t at = 2;
    // Until a frame header is met, width and height keep the caller's values. A file that ends
    // without one can still return true here; DecodeImage starts both at zero and refuses a zero
    // size.
    bool frame = false;
    while (at < d.size()) {
        // The decoder skips anything up to the next 0xFF, then any fill 0xFF bytes.
        while (at < d.size() && d[at] != 0xFF) ++at;
        while (at < d.size() && d[at] == 0xFF) ++at;
        if (at >= d.size()) return true;
        const std::uint8_t marker = d[at++];
        if (marker == 0xD9) return true;                                        // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (d.size() - at < 2) return ImageFail(error, "truncated JPEG");
        // The length counts its own two bytes: 00 11 is 17, which leaves a body of 15.
        const std::size_t length = static_cast<std::size_t>(d[at]) << 8 | d[at + 1];
        if (length < 2 || d.size() - at < length) return ImageFail(error, "JPEG segment runs past the file");
        const std::span<const std::uint8_t> body = d.subspan(at + 2, length - 2);
        if (marker == 0xC4 && !CheckHuffmanTables(body, error)) return false;
        if (IsFrameHeader(marker) && !frame) {
            if (body.size() < 6) return ImageFail(error, "short JPEG frame header");
            height = static_cast<std::uint64_t>(body[1]) << 8 | body[2];
            width = static_cast<std::uint64_t>(body[3]) << 8 | body[4];
            frame = true;
        }
        at += length;
        if (marker == 0xDA) {
            if (!frame) return ImageFail(error, "JPEG scan before its frame header");
            // Entropy-coded data runs to the next marker: 0xFF followed by neither a stuffed
            // zero nor a restart marker.
            while (at + 1 < d.size() &&
                   !(d[at] == 0xFF && d[at + 1] != 0x00 && !(d[at + 1] >= 0xD0 && d[at + 1] <= 0xD7)))
                ++at;
            // Data that ends inside a scan is accepted without an end marker. Otherwise the outer
            // loop goes on at the marker found, as a file may hold several scans.
            if (at + 1 >= d.size()) return true;
        }
    }
    return true;
}

}  // namespace Engine
