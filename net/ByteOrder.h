#pragma once
// Byte-order helpers for the binary streams: the unsigned integer of a primitive's size,
// byte reversal, and little-endian encoding into/out of byte arrays, independent of the
// host's own order.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Orvane::IO {

template <std::size_t N>
struct UnsignedOfSize;
template <>
struct UnsignedOfSize<1> { using type = std::uint8_t; };
template <>
struct UnsignedOfSize<2> { using type = std::uint16_t; };
template <>
struct UnsignedOfSize<4> { using type = std::uint32_t; };
template <>
struct UnsignedOfSize<8> { using type = std::uint64_t; };

/// The unsigned integer holding the bit image of T (an integer, float or double).
template <class T>
using BitsOf = typename UnsignedOfSize<sizeof(T)>::type;

/// T with its bytes in reverse order (the bit image is reversed, never converted).
template <class T>
    requires std::is_arithmetic_v<T>
constexpr T ReverseBytes(T value) noexcept {
    auto bits = std::bit_cast<BitsOf<T>>(value);
    BitsOf<T> out = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out = static_cast<BitsOf<T>>((out << 8) | (bits & 0xFFu));
        bits = static_cast<BitsOf<T>>(bits >> 8);
    }
    return std::bit_cast<T>(out);
}

/// The little-endian bytes of `value`'s bit image.
template <class T>
    requires std::is_arithmetic_v<T>
constexpr std::array<std::uint8_t, sizeof(T)> LittleEndianBytes(T value) noexcept {
    const auto bits = std::bit_cast<BitsOf<T>>(value);
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return bytes;
}

/// The T whose bit image has the little-endian bytes `bytes`.
template <class T>
    requires std::is_arithmetic_v<T>
constexpr T FromLittleEndianBytes(const std::array<std::uint8_t, sizeof(T)>& bytes) noexcept {
    BitsOf<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<BitsOf<T>>(bits | (static_cast<BitsOf<T>>(bytes[i]) << (8 * i)));
    return std::bit_cast<T>(bits);
}

}  // namespace Orvane::IO
