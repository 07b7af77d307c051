#pragma once
// Protocol Buffers wire format primitives: varints, zigzag, little-endian fixed values.
// Plain functions over byte ranges; they never allocate and never throw.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvane::Pb {

enum WireType : std::uint32_t {
    kWireVarint = 0,
    kWire64 = 1,
    kWireBytes = 2,
    kWireGroupStart = 3,
    kWireGroupEnd = 4,
    kWire32 = 5,
};

/// Largest field number the format allows (2^29 - 1).
inline constexpr std::uint32_t kMaxFieldNumber = (1u << 29) - 1;

/// Reads a varint of at most 10 bytes at p (bits beyond 64 are dropped, as libprotobuf
/// does). Advances p and returns true; false when the range ends first or the 10th byte
/// still has its continuation bit.
inline bool ReadVarint(const char*& p, const char* end, std::uint64_t& out) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70 && p < end; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*p++);
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            out = value;
            return true;
        }
    }
    return false;
}

inline bool ReadFixed32(const char*& p, const char* end, std::uint32_t& out) {
    if (end - p < 4) return false;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    p += 4;
    out = v;
    return true;
}

inline bool ReadFixed64(const char*& p, const char* end, std::uint64_t& out) {
    if (end - p < 8) return false;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    p += 8;
    out = v;
    return true;
}

/// Writes value as a varint at out (room for 10 bytes needed); returns the byte count.
inline std::size_t WriteVarint(char* out, std::uint64_t value) {
    std::size_t n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<char>(static_cast<std::uint8_t>(value) | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<char>(value);
    return n;
}

inline std::size_t VarintSize(std::uint64_t value) {
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

inline void WriteFixed32(char* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
}

inline void WriteFixed64(char* out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(v >> (8 * i));
}

inline std::uint32_t ZigZag32(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::int32_t UnZigZag32(std::uint32_t v) {
    return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1)));
}
inline std::uint64_t ZigZag64(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t UnZigZag64(std::uint64_t v) {
    return static_cast<std::int64_t>((v >> 1) ^ (0 - (v & 1)));
}

inline std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float BitsFloat(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
inline std::uint64_t DoubleBits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
inline double BitsDouble(std::uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

}  // namespace Orvane::Pb
