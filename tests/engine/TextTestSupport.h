#pragma once
// Helpers for text tests: where a bitmap has ink, and the colour of its strongest ink.
#include <algorithm>
#include <cstdint>

#include "engine/render/PixelImage.h"
#include "engine/text/TextRenderer.h"

namespace TextTest {

/// Pixels with alpha above a threshold and their bounding box (rows top first).
struct Ink {
    int count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    float centerX() const { return (static_cast<float>(minX) + static_cast<float>(maxX)) / 2.0f; }
    float centerY() const { return (static_cast<float>(minY) + static_cast<float>(maxY)) / 2.0f; }
};

inline Ink InkOf(const Engine::PixelImage& image, int x0 = 0, int x1 = -1, std::uint8_t threshold = 64) {
    Ink ink;
    if (x1 < 0) x1 = image.width;
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x) {
            if (image.Pixel(x, y)[3] <= threshold) continue;
            if (ink.count == 0) {
                ink.minX = ink.maxX = x;
                ink.minY = ink.maxY = y;
            }
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

/// The RGBA of the most opaque pixel in columns [x0, x1) (the first one found).
inline const std::uint8_t* StrongestInk(const Engine::PixelImage& image, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = image.width;
    const std::uint8_t* best = nullptr;
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (best == nullptr || image.Pixel(x, y)[3] > best[3]) best = image.Pixel(x, y);
    return best;
}

inline Engine::TextSettings Settings(std::string text, float width, float height, int fontSize = 20) {
    Engine::TextSettings s;
    s.text = std::move(text);
    s.fontSize = fontSize;
    s.color = Engine::Color::white;
    s.rectSize = {width, height};
    return s;
}

}  // namespace TextTest
