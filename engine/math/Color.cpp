/*
 * Holds the out-of-line half of Color and Color32: checked channel access, text output and the
 * conversions that end in bytes. ToColor32 passes each float channel through ToByte, which rounds.
 * Color32::LerpUnclamped passes each pair of bytes through LerpByte, which truncates instead, so
 * the two helpers are not interchangeable.
 */
#include "engine/math/Color.h"

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {
namespace {

std::uint8_t ToByte(float channel)
{
    // Negated on purpose: comparisons with NaN are false, so Clamp01 would hand NaN on to the cast
    // below.
    if (!(channel > 0.0f)) {
        return 0;  // also NaN
    }
    // 0.5 becomes 127.5, which Round takes to the even neighbour, 128.
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

/// Truncated like a float-to-byte cast, but kept within 0..255 so that extrapolation
/// cannot overflow.
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t)
{
    // The bytes are promoted to int before subtracting, so a falling channel works: 200 to 100 at
    // 0.25 gives 175.
    const float value = static_cast<float>(a) + static_cast<float>(b - a) * t;
    return static_cast<std::uint8_t>(Mathf::Clamp(value, 0.0f, 255.0f));
}

}  // namespace

float Color::operator[](int index) const
{
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw ArgumentError("Invalid Color index(" + std::to_string(index) + ")!");
    }
}

float& Color::operator[](int index)
{
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw ArgumentError("Invalid Color index(" + std::to_string(index) + ")!");
    }
}

std::string Color::ToString() const
{
    return "RGBA" + detail::FormatTuple({r, g, b, a}, 3);
}

std::uint8_t Color32::operator[](int index) const
{
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw ArgumentError("Invalid Color32 index(" + std::to_string(index) + ")!");
    }
}

std::uint8_t& Color32::operator[](int index)
{
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw ArgumentError("Invalid Color32 index(" + std::to_string(index) + ")!");
    }
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t)
{
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

std::string Color32::ToString() const
{
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}

Color32 ToColor32(const Color& c)
{
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

}  // namespace Engine
