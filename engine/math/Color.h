#pragma once
// Colours: Color with float channels (nominally 0..1, not clamped) and Color32 with one
// byte per channel, as textures and vertex colours store them.
//
// Color == is approximate (squared distance below 1e-10, as for Vector4); Color32 == is
// exact. Color -> Color32 clamps each channel to 0..1 and rounds c * 255 to the nearest
// byte, halves to even; Color32 -> Color divides by 255.
#include <cstdint>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace Engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    /// Opaque (a = 1).
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}

    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    /// A warm yellow (1, 0.92, 0.016), not pure (1, 1, 0).
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    /// Transparent black.
    static const Color clear;

    /// Channel 0..3 (r, g, b, a); throws ArgumentError for any other index.
    float operator[](int index) const;
    float& operator[](int index);

    /// Perceived brightness: 0.299 r + 0.587 g + 0.114 b.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    /// The largest of r, g and b.
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    /// a..b at t, with t clamped to 0..1.
    static constexpr Color Lerp(const Color& a, const Color& b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t)
    {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    constexpr Vector4 ToVector4() const { return {r, g, b, a}; }
    static constexpr Color FromVector4(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

    /// "RGBA(r, g, b, a)" with three decimals.
    std::string ToString() const;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color operator+(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
/// Channel-wise product (tinting).
constexpr Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(const Color& a, float d) { return {a.r * d, a.g * d, a.b * d, a.a * d}; }
constexpr Color operator*(float d, const Color& a) { return {a.r * d, a.g * d, a.b * d, a.a * d}; }
constexpr Color operator/(const Color& a, float d) { return {a.r / d, a.g / d, a.b / d, a.a / d}; }
constexpr bool operator==(const Color& a, const Color& b) { return a.ToVector4() == b.ToVector4(); }
constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_)
    {
    }

    /// Channel 0..3 (r, g, b, a); throws ArgumentError for any other index.
    std::uint8_t operator[](int index) const;
    std::uint8_t& operator[](int index);

    /// a..b at t (clamped to 0..1), each channel truncated towards zero.
    static Color32 Lerp(const Color32& a, const Color32& b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

    /// "RGBA(r, g, b, a)" as whole numbers.
    std::string ToString() const;

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

/// Each channel clamped to 0..1, times 255, rounded (halves to even).
Color32 ToColor32(const Color& c);
/// Each channel divided by 255.
constexpr Color ToColor(const Color32& c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

}  // namespace Engine
