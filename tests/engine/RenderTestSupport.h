#pragma once
// Render test helpers: quads in screen pixels, small RGBA images and pixel checks with
// the bottom-left screen origin the draw list uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"

namespace RenderTest {

/// tests/data/render in the source tree.
inline std::filesystem::path DataDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "render";
}

struct Rgba {
    int r, g, b, a;
};

/// An axis-aligned quad covering screen pixels [x, x + w) x [y, y + h).
inline Engine::DrawQuad SolidQuad(float x, float y, float w, float h, const Engine::Color& tint) {
    Engine::DrawQuad q;
    q.corners[0] = {x, y};
    q.corners[1] = {x, y + h};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x + w, y};
    q.tint = tint;
    return q;
}

/// A whole-image textured quad.
inline Engine::DrawQuad ImageQuad(const Engine::PixelImage& image, std::uint64_t id, float x, float y, float w, float h,
                                  const Engine::Color& tint = Engine::Color::white) {
    Engine::DrawQuad q = SolidQuad(x, y, w, h, tint);
    q.image = Engine::QuadImage{id, image.width, image.height, image.rgba.data()};
    q.source = Engine::Rect(0, 0, static_cast<float>(image.width), static_cast<float>(image.height));
    return q;
}

inline void Fill(Engine::PixelImage& image, int x0, int y0, int w, int h, Rgba c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = static_cast<std::uint8_t>(c.a);
        }
}

/// The pixel at screen (x, y), origin bottom-left.
inline Rgba ScreenPixel(const Engine::PixelImage& frame, int x, int y) {
    const std::uint8_t* p = frame.Pixel(x, frame.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << "), expected ("
                   << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ") within "
                   << tolerance;
    return ::testing::AssertionSuccess();
}

/// Checks screen pixel (x, y) of `frame`.
#define EXPECT_SCREEN_PIXEL(frame, x, y, ...) \
    EXPECT_TRUE(::RenderTest::Near(::RenderTest::ScreenPixel(frame, x, y), __VA_ARGS__)) << "at (" << (x) << ", " << (y) << ")"

/// Per-pixel comparison: how many pixels differ in some channel by more than `tolerance`.
inline long CountDifferent(const Engine::PixelImage& a, const Engine::PixelImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 4; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        count += differs ? 1 : 0;
    }
    return count;
}

}  // namespace RenderTest
