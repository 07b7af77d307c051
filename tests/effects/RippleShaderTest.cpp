// The ripple shader on small frames: a ring where a live droplet's wave is under way and
// the image untouched elsewhere, dead droplets, the sea level and the reflection tint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "effects/RippleShader.h"
#include "engine/assets/Asset.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/templates/AnimationCurve.h"

namespace {

using Engine::PixelImage;
using Engine::Vector4;

// Lengths on these frames are measured in screen heights, so an offset in u counts kAspect = 90 /
// 160 = 0.5625 of the same offset in v. kSpeed is in screen heights per second: 0.3 s after its
// start a wave has reached 0.375 of the height.
constexpr int kWidth = 90;
constexpr int kHeight = 160;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;
constexpr float kSpeed = 1.25f;

/// Stripes and a checker, so that a displaced fetch shows.
PixelImage Pattern() {
    // Red and green repeat every 6 pixels and the blue checker every 10, so along either axis the
    // whole pattern repeats only after 30 pixels. A shift by 6 leaves red and green as they were
    // but still shows in blue.
    PixelImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x % 6) * 40);
            p[1] = static_cast<std::uint8_t>((y % 6) * 40);
            p[2] = ((x / 5 + y / 5) % 2) ? 200 : 30;
            p[3] = 255;
        }
    return image;
}

class RippleShaderTest : public ::testing::Test {
protected:
    RippleShaderTest() : material(Orvane::kRippleShaderName) {
        Orvane::RegisterRippleShader();
        // The default waveform, as the ripple component bakes it.
        const Engine::AnimationCurve wave({{0, 0.5f}, {0.05f, 1}, {0.15f, 0.1f}, {0.25f, 0.8f}, {0.35f, 0.3f},
                                           {0.45f, 0.6f}, {0.55f, 0.4f}, {0.65f, 0.55f}, {0.75f, 0.46f},
                                           {0.85f, 0.52f}, {0.99f, 0.5f}});
        // One row of 2048 RGBA texels holds one second of the waveform, with the same value in all
        // four channels. The rest level 0.5 is stored as 128 and the peak 1 as 255; the added 0.5
        // rounds, since the cast truncates.
        std::vector<std::uint8_t> pixels(2048 * 4);
        for (int i = 0; i < 2048; ++i)
            for (int c = 0; c < 4; ++c)
                pixels[static_cast<std::size_t>(i) * 4 + c] =
                    static_cast<std::uint8_t>(wave.Evaluate(i / 2048.0f) * 255.0f + 0.5f);
        gradient = std::make_unique<Engine::Texture2D>("grad", 2048, 1, std::move(pixels));
        material.SetTexture("_GradTex", gradient.get());
        // v runs from 0 to 1, so a level of -1 lies below every pixel and leaves the whole frame
        // open to the ripple.
        material.SetFloat("_SeaLevel", -1);
        material.SetColor("_Reflection", Engine::Color(0.5f, 0.5f, 0.5f, 1));
        material.SetVector("_Params1", Vector4(kAspect, 1, 1 / kSpeed, 0));
        material.SetVector("_Params2", Vector4(1, 1 / kAspect, 0.5f, 0.7f));
        // The third component is the droplet's age in seconds. At 1000 s a wave has long left the
        // frame, so a test sees only the droplets it sets itself.
        for (const char* name : {"_Drop1", "_Drop2", "_Drop3"}) material.SetVector(name, Vector4(0, 0, 1000, 0));
    }

    // x and y are fractions of the frame. x is scaled to screen heights here, so 0.5 is stored as
    // 0.28125; callers pass the unscaled value.
    void Drop(const char* name, float x, float y, float time) { material.SetVector(name, Vector4(x * kAspect, y, time, 0)); }

    PixelImage Shade(const PixelImage& source) {
        PixelImage out;
        Engine::Graphics::Blit(source, out, &material);
        return out;
    }

    /// Pixels where `where(u, v)` holds, and how many of them differ between a and b.
    static std::pair<long, long> Differing(const PixelImage& a, const PixelImage& b,
                                           const std::function<bool(float, float)>& where) {
        // Both images must be kWidth by kHeight, because the loops use these constants and not the
        // images' own sizes.
        long total = 0, differ = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float u = (x + 0.5f) / kWidth;
                // Row 0 is the top of the image while v grows upwards: y = 0 gives v = 0.997. The
                // half pixel takes the centre, where the shader's result is compared.
                const float v = 1.0f - (y + 0.5f) / kHeight;
                if (!where(u, v)) continue;
                ++total;
                const std::uint8_t* p = a.Pixel(x, y);
                const std::uint8_t* q = b.Pixel(x, y);
                differ += (p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != q[3]) ? 1 : 0;
            }
        return {total, differ};
    }

    /// Distance from (cx, cy) in drop space (screen heights).
    static float Radius(float u, float v, float cx, float cy) { return std::hypot((u - cx) * kAspect, v - cy); }

    // The material is given a bare pointer to this texture. Members are destroyed in reverse
    // order, so declaring the texture first keeps it alive until the material is gone.
    std::unique_ptr<Engine::Texture2D> gradient;
    Engine::Material material;
};

TEST_F(RippleShaderTest, DeadAndUnstartedDropletsLeaveTheFrameAsItIs) {
    const PixelImage source = Pattern();
    EXPECT_EQ(Shade(source).rgba, source.rgba) << "three droplets at 1000 s";
    Drop("_Drop2", 0.5f, 0.5f, -1.0f);
    EXPECT_EQ(Shade(source).rgba, source.rgba) << "a time before the start";
    // The whole wave has passed the far corner: (1 + diagonal / speed) s.
    Drop("_Drop1", 0.0f, 0.0f, 1.0f + std::hypot(kAspect, 1.0f) / kSpeed + 0.05f);
    // The far corner is 1.147 screen heights away, which the wave covers in 0.918 s. At an age of
    // 1.968 s even that corner is 1.05 s into a waveform that lasts one second.
    EXPECT_EQ(Shade(source).rgba, source.rgba);
}

TEST_F(RippleShaderTest, ALiveDropletMovesTheImageOnlyWithinItsRing) {
    const PixelImage source = Pattern();
    struct Case {
        float time;
        // A pixel at distance r is age - r / kSpeed seconds into the waveform, which must lie
        // between 0 and 1. An age of 0.3 s gives the band 0 to 0.375, and 1.2 s gives 0.25 to 1.5.
        float inner, outer;  // the band where the wave is under way, in screen heights
    };
    const float margin = 3.0f / kHeight;  // a block and rounding
    for (const Case c : {Case{0.3f, 0, 0.3f * kSpeed}, Case{1.2f, 0.2f * kSpeed, 1.2f * kSpeed}}) {
        SCOPED_TRACE(c.time);
        Drop("_Drop1", 0.5f, 0.6f, c.time);
        const PixelImage out = Shade(source);
        const auto outside = Differing(out, source, [&](float u, float v) {
            const float r = Radius(u, v, 0.5f, 0.6f);
            return r > c.outer + margin || r < c.inner - margin;
        });
        // Keeps the next check from passing on an empty set. At 1.2 s the outer edge is beyond
        // every corner, so only the calm disc in the middle is left to count.
        EXPECT_GT(outside.first, 0);
        EXPECT_EQ(outside.second, 0) << "pixels outside the ring changed";
        const auto inside = Differing(out, source, [&](float u, float v) {
            const float r = Radius(u, v, 0.5f, 0.6f);
            return r > c.inner + margin && r < c.outer - margin;
        });
        // Only a third is asked for, because where the wave is near its rest level the shift can
        // be too small to fetch another pixel.
        EXPECT_GT(inside.second, inside.first / 3) << inside.second << " of " << inside.first << " changed in the ring";
    }
    // Two at once: each adds its own ring.
    Drop("_Drop1", 0.2f, 0.2f, 0.15f);
    // The centres are about 0.69 screen heights apart and each ring reaches 0.1875, so the rings
    // don't overlap and neither can stand in for the other.
    Drop("_Drop2", 0.8f, 0.8f, 0.15f);
    const PixelImage two = Shade(source);
    for (const float cx : {0.2f, 0.8f}) {
        const auto near = Differing(two, source, [&](float u, float v) { return Radius(u, v, cx, cx) < 0.15f * kSpeed; });
        EXPECT_GT(near.second, near.first / 3) << cx;
    }
}

TEST_F(RippleShaderTest, BelowTheSeaLevelTheImageStaysAsItIs) {
    const PixelImage source = Pattern();
    // At 0.5 s the wave reaches 0.625 screen heights, past the corners at 0.574, and has no calm
    // middle yet. Pixels that stay the same below the level therefore do so because of the level.
    Drop("_Drop1", 0.5f, 0.5f, 0.5f);
    material.SetFloat("_SeaLevel", 0.5f);
    const PixelImage out = Shade(source);
    const auto below = Differing(out, source, [](float, float v) { return v < 0.5f - 2.0f / kHeight; });
    EXPECT_EQ(below.second, 0);
    const auto above = Differing(out, source, [](float, float v) { return v > 0.5f + 2.0f / kHeight; });
    EXPECT_GT(above.second, above.first / 3);
}

TEST_F(RippleShaderTest, CrestsMixInTheReflectionColourByItsStrength) {
    PixelImage black(kWidth, kHeight);
    // Only alpha is set. Moving a uniformly black image changes nothing, so any brightness in the
    // result comes from the reflection tint.
    for (std::size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
    material.SetColor("_Reflection", Engine::Color(1, 1, 1, 1));
    Drop("_Drop1", 0.5f, 0.5f, 0.3f);  // its first crest (at 0.05 s of its waveform) is on screen
    int brightest = 0;
    for (const float strength : {0.0f, 0.7f}) {
        material.SetVector("_Params2", Vector4(1, 1 / kAspect, 0.5f, strength));
        const PixelImage out = Shade(black);
        // Reset for each strength, so that after the loop it holds the result for 0.7; that
        // strength has to stay last in the list.
        brightest = 0;
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            EXPECT_EQ(out.rgba[i], out.rgba[i + 1]);
            brightest = std::max(brightest, int(out.rgba[i]));
        }
        if (strength == 0.0f) {
            EXPECT_EQ(out.rgba, black.rgba) << "a flat image with no tint shows no ripple";
        }
    }
    // A full crest mixes in half the strength: 0.35 of white.
    EXPECT_GT(brightest, 75);
    // 0.35 of 255 is 89.25, hence the upper limit of 90. The lower limit leaves room for pixel
    // centres that miss the exact top of the crest.
    EXPECT_LE(brightest, 90);
}

}  // namespace
