#include "effects/RippleShader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/Graphics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvane {

namespace {

constexpr int kLutSize = 2048;
// How far a full wave (height 1) at refraction strength 1 moves the image, in screen
// heights; and how much of the reflection colour a full crest at strength 1 mixes in.
constexpr float kRefractionScale = 0.03f;
constexpr float kReflectionScale = 0.5f;

// Offsets stay below this many pixels: the drop-space offset of a block is at most 3 (three
// unit vectors), so the scale to pixels is capped at a third of it.
constexpr float kMaxOffset = 4095.0f;

/// Rounds a value within int range to the nearest whole number, halves away from zero
/// (no branch, so that the loops using it vectorise).
inline int Round(float v) { return static_cast<int>(v + std::copysign(0.5f, v)); }

struct Drop {
    float x, y, time;
    float inner, outer;  // radii between which the droplet's wave is under way
};

/// Wave height (-1..1) over a droplet's local time 0..1, from the gradient's red channel.
std::array<float, kLutSize> WaveTable(const Engine::Material& material) {
    std::array<float, kLutSize> table{};
    const Engine::Ref<Engine::Texture2D> gradient = material.GetTexture("_GradTex");
    if (!gradient) return table;  // calm: 0 everywhere
    for (int i = 0; i < kLutSize; ++i)
        table[i] = Engine::Graphics::Sample(*gradient, (static_cast<float>(i) + 0.5f) / kLutSize, 0.5f).r * 2.0f - 1.0f;
    return table;
}

/// The droplets whose wave is under way somewhere on the screen (whose corners in drop
/// space are (0, 0) and `corner`), with the radii that bound the wave.
std::vector<Drop> LiveDrops(const Engine::Material& material, float invSpeed, Engine::Vector2 corner) {
    std::vector<Drop> drops;
    for (const char* name : {"_Drop1", "_Drop2", "_Drop3"}) {
        const Engine::Vector4 d = material.GetVector(name);
        if (!(d.z >= 0.0f) || !std::isfinite(d.x) || !std::isfinite(d.y)) continue;  // not started, or nowhere
        Drop drop{d.x, d.y, d.z, 0.0f, std::numeric_limits<float>::infinity()};
        if (invSpeed > 0.0f) {
            drop.outer = d.z / invSpeed;
            drop.inner = std::max(0.0f, (d.z - 1.0f) / invSpeed);
        } else if (d.z > 1.0f) {
            continue;  // the whole screen moves as one and has come to rest
        }
        const float farX = std::max(std::abs(d.x), std::abs(d.x - corner.x));
        const float farY = std::max(std::abs(d.y), std::abs(d.y - corner.y));
        if (drop.inner > std::sqrt(farX * farX + farY * farY)) continue;  // passed the farthest corner
        drops.push_back(drop);
    }
    return drops;
}

/// One frame of the shader. The frame is worked through in vertical strips of blocks, so
/// that the source rows a strip's displaced fetches reach stay in the processor's caches.
template <int B>
class RippleFrame {
    static_assert(B % 2 == 0, "blocks are whole pixel pairs wide");

public:
    RippleFrame(const Engine::PixelImage& source, Engine::PixelImage& destination, const Engine::Material& material)
        : src_(source), dst_(destination), width_(source.width), height_(source.height) {
        const Engine::Vector4 p1 = material.GetVector("_Params1");
        const Engine::Vector4 p2 = material.GetVector("_Params2");
        scaleX_ = p1.x;
        scaleY_ = p1.y;
        invSpeed_ = p1.z;
        seaLevel_ = material.GetFloat("_SeaLevel");
        const float refraction = kRefractionScale * p2.z;
        toPixelX_ = refraction * p2.y * static_cast<float>(width_);
        toPixelY_ = -refraction * p2.x * static_cast<float>(height_);  // rows run down
        tintScale_ = kReflectionScale * p2.w;
        // Every value the blocks are computed from stays finite.
        for (float* v : {&toPixelX_, &toPixelY_, &tintScale_, &scaleX_, &scaleY_, &invSpeed_})
            if (!std::isfinite(*v)) *v = 0.0f;
        toPixelX_ = std::clamp(toPixelX_, -kMaxOffset / 3, kMaxOffset / 3);
        toPixelY_ = std::clamp(toPixelY_, -kMaxOffset / 3, kMaxOffset / 3);
        tintScale_ = std::clamp(tintScale_, 0.0f, 1.0f);
        const std::uint64_t reflection = Pack(material.GetColor("_Reflection"));
        const std::uint64_t both = reflection | (reflection << 32);
        reflectionRB_ = both & kLanes;
        reflectionAG_ = (both >> 8) & kLanes;
#if defined(__SSE2__)
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(static_cast<std::uint32_t>(reflection)));
        const __m128i one = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());  // r, g, b, a in 16-bit lanes
        reflection16_ = _mm_unpacklo_epi64(one, one);                          // two pixels' worth
#endif
        drops_ = LiveDrops(material, invSpeed_, Engine::Vector2(scaleX_, scaleY_));
        if (!drops_.empty()) waves_ = WaveTable(material);
        gridWidth_ = (width_ + B - 1) / B;
        stepX_ = scaleX_ / static_cast<float>(width_);
    }

    void Run() {
        if (drops_.empty()) {
            dst_.rgba = src_.rgba;
            return;
        }
        for (int g0 = 0; g0 < gridWidth_; g0 += kStrip) {
            const int g1 = std::min(g0 + kStrip, gridWidth_);
            const int x0 = B * g0;
            const int x1 = std::min(B * g1, width_);
            for (int gy = 0; gy < (height_ + B - 1) / B; ++gy) {
                const bool moved = ComputeRow(gy, g0, g1);
                const int y0 = gy * B;
                const int y1 = std::min(y0 + B, height_);
                for (int y = y0; y < y1; ++y) Prefetch(std::min(y + kPrefetchRows, height_ - 1), x0, x1);
                if (moved && y1 == y0 + B) {
                    ShadeRows(y0, g0, g1);
                    continue;
                }
                for (int y = y0; y < y1; ++y) {
                    if (moved) ShadeRow(y, g0, g1);
                    else std::memcpy(dst_.Pixel(x0, y), src_.Pixel(x0, y), static_cast<std::size_t>(x1 - x0) * 4);
                }
            }
        }
    }

private:
    static constexpr int kStrip = 256 / B;    // blocks: 256 pixels
    static constexpr int kPrefetchRows = 48;  // beyond the largest usual vertical offset
    static constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;

    static std::uint32_t Pack(const Engine::Color& c) {
        const auto byte = [](float v) {
            return static_cast<std::uint8_t>(Round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        const std::uint8_t bytes[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
        std::uint32_t packed;
        std::memcpy(&packed, bytes, 4);
        return packed;
    }

    /// Asks for a source row's pixels of the strip (and a margin) ahead of their use.
    void Prefetch(int y, int x0, int x1) const {
        const int from = std::max(0, x0 - kPrefetchRows);
        const int to = std::min(width_, x1 + kPrefetchRows);
        const std::uint8_t* row = src_.Pixel(0, y);
        for (int x = from; x < to; x += 16) __builtin_prefetch(row + static_cast<std::size_t>(x) * 4);
    }

    /// Blocks g0..g1-1 of a block row; false when none of them moves or tints.
    bool ComputeRow(int gy, int g0, int g1) {
        const float v = 1.0f - static_cast<float>(B * gy + B / 2) / static_cast<float>(height_);
        if (v < seaLevel_) return false;
        const float py = v * scaleY_;
        for (int i = 0; i < g1 - g0; ++i) nx_[i] = ny_[i] = heightSum_[i] = 0.0f;
        bool any = false;
        for (const Drop& drop : drops_) {
            const float ey = py - drop.y;
            if (std::abs(ey) > drop.outer) continue;
            // The columns within the outer radius, less those within the inner one.
            int first = g0;
            int last = g1 - 1;
            if (std::isfinite(drop.outer) && stepX_ > 0.0f) {
                const float half = std::sqrt(drop.outer * drop.outer - ey * ey);
                first = std::max(first, ColumnAtOrBelow(drop.x - half));
                last = std::min(last, ColumnAtOrBelow(drop.x + half) + 1);
            }
            if (first > last) continue;
            if (drop.inner > std::abs(ey) && stepX_ > 0.0f) {
                const float half = std::sqrt(drop.inner * drop.inner - ey * ey);
                const int holeFirst = ColumnAtOrBelow(drop.x - half) + 1;
                const int holeLast = ColumnAtOrBelow(drop.x + half);
                any = AddWave(drop, ey, g0, first, std::min(last, holeFirst - 1)) || any;
                any = AddWave(drop, ey, g0, std::max(first, holeLast + 1), last) || any;
            } else {
                any = AddWave(drop, ey, g0, first, last) || any;
            }
        }
        if (!any) return false;
        const int n = g1 - g0;
        const int y = B * gy;
        int moved = 0;
        for (int i = 0; i < n; ++i) {
            const int dx = Round(nx_[i] * toPixelX_);
            const int dy = Round(ny_[i] * toPixelY_);
            const int tint = std::clamp(Round(tintScale_ * heightSum_[i] * 256.0f), 0, 256);
            const int x = B * (g0 + i);
            const int sx = x + dx;
            const int sy = y + dy;
            delta_[i] = dy * width_ + dx;
            tint_[i] = tint;
            // Whether the block's fetch leaves the frame (or the block does).
            edge_[i] = (sx < 0) | (sx + B > width_) | (sy < 0) | (sy + B > height_) | (x + B > width_);
            offsetX_[i] = dx;
            offsetY_[i] = dy;
            moved |= dx | dy | tint;
        }
        return moved != 0;
    }

    /// The block column whose centre is the last at or left of drop-space x (may be
    /// outside the grid).
    int ColumnAtOrBelow(float x) const {
        const float gx = std::floor((x / stepX_ - B / 2) / B);
        return static_cast<int>(std::clamp(gx, -2.0f, static_cast<float>(gridWidth_ + 1)));
    }

    /// Adds the droplet's wave to block columns first..last (of the strip from g0) of the
    /// current row. Three plain loops, so that the compiler can vectorise the first and
    /// the last; the middle one reads the wave table.
    bool AddWave(const Drop& drop, float ey, int g0, int first, int last) {
        const int n = last - first + 1;
        if (n <= 0) return false;
        const float ex0 = static_cast<float>(B * first + B / 2) * stepX_ - drop.x;
        const float exStep = B * stepX_;
        const float ey2 = ey * ey;
        for (int i = 0; i < n; ++i) {
            const float ex = ex0 + static_cast<float>(i) * exStep;
            const float r = std::sqrt(ex * ex + ey2);
            ex_[i] = ex;
            phase_[i] = drop.time - r * invSpeed_;
            invR_[i] = 1.0f / (r + 1e-6f);  // (ex, ey) / r is the ring's outward direction
        }
        for (int i = 0; i < n; ++i) {
            const float p = phase_[i];
            const bool live = p >= 0.0f && p <= 1.0f;
            const int index = live ? std::min(static_cast<int>(p * kLutSize), kLutSize - 1) : 0;
            wave_[i] = live ? waves_[index] : 0.0f;
        }
        float* nx = nx_ + (first - g0);
        float* ny = ny_ + (first - g0);
        float* sum = heightSum_ + (first - g0);
        for (int i = 0; i < n; ++i) {
            const float k = wave_[i] * invR_[i];
            nx[i] += ex_[i] * k;
            ny[i] += ey * k;
            sum[i] += wave_[i];
        }
        return true;
    }

    /// Writes destination rows y..y+B-1 (one block row, inside the frame) of blocks
    /// g0..g1-1: each block's pixels come from the B x B source pixels at its offset,
    /// mixed with the reflection by its weight, a pixel pair at a time. Blocks whose fetch
    /// would leave the frame go through ShadeBlockClamped.
    void ShadeRows(int y, int g0, int g1) {
        const std::size_t stride = static_cast<std::size_t>(width_) * 4;
        const std::uint8_t* in = src_.Pixel(0, y);
        std::uint8_t* out = dst_.Pixel(0, y);
        for (int gx = g0; gx < g1; ++gx) {
            const int i = gx - g0;
            if (edge_[i]) {
                for (int row = y; row < y + B; ++row) ShadeBlockClamped(row, gx, i);
                continue;
            }
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(B * gx) * 4;
            const std::uint8_t* from = in + at + static_cast<std::ptrdiff_t>(delta_[i]) * 4;
            std::uint8_t* to = out + at;
            const auto t = static_cast<std::uint32_t>(tint_[i]);
#if defined(__SSE2__)
            if constexpr (B == 4) {
                ShadeBlock4(from, to, stride, t);
                continue;
            }
#endif
            for (int row = 0; row < B; ++row, from += stride, to += stride) {
                std::uint64_t pairs[B / 2];
                std::memcpy(pairs, from, sizeof pairs);
                if (t != 0)  // crests and troughs come in long runs: the branch predicts well
                    for (std::uint64_t& pair : pairs) pair = Mix(pair, t);
                std::memcpy(to, pairs, sizeof pairs);
            }
        }
    }

#if defined(__SSE2__)
    /// One 4 x 4 block, a row of four pixels at a time: the same arithmetic as Mix, with
    /// each channel in a 16-bit lane of its own.
    void ShadeBlock4(const std::uint8_t* from, std::uint8_t* to, std::size_t stride, std::uint32_t t) const {
        if (t == 0) {
            for (int row = 0; row < 4; ++row, from += stride, to += stride)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
            return;
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - t));
        const __m128i add = _mm_mullo_epi16(reflection16_, _mm_set1_epi16(static_cast<short>(t)));
        for (int row = 0; row < 4; ++row, from += stride, to += stride) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), keep), add), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), keep), add), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(lo, hi));
        }
    }
#endif

    /// Writes destination row y of blocks g0..g1-1 (the last rows of a frame whose height
    /// is no multiple of B).
    void ShadeRow(int y, int g0, int g1) {
        for (int gx = g0; gx < g1; ++gx) ShadeBlockClamped(y, gx, gx - g0);
    }

    /// Row y of block gx (strip index i), pixel by pixel, with the fetch clamped to the frame.
    void ShadeBlockClamped(int y, int gx, int i) {
        const int sy = std::clamp(y + offsetY_[i], 0, height_ - 1);
        for (int x = B * gx; x < std::min(B * gx + B, width_); ++x) {
            const int sx = std::clamp(x + offsetX_[i], 0, width_ - 1);
            std::uint32_t c;
            std::memcpy(&c, src_.Pixel(sx, sy), 4);
            c = static_cast<std::uint32_t>(Mix(c, static_cast<std::uint32_t>(tint_[i])));
            std::memcpy(dst_.Pixel(x, y), &c, 4);
        }
    }

    /// c + (reflection - c) * t / 256 for one or two packed pixels, two channels to a
    /// 16-bit lane (no lane can carry into the next: 255 * 256 < 65536).
    std::uint64_t Mix(std::uint64_t c, std::uint32_t t) const {
        const std::uint64_t rb = c & kLanes;
        const std::uint64_t ag = (c >> 8) & kLanes;
        const std::uint64_t mixRB = ((rb * (256 - t) + reflectionRB_ * t) >> 8) & kLanes;
        const std::uint64_t mixAG = ((ag * (256 - t) + reflectionAG_ * t) >> 8) & kLanes;
        return mixRB | (mixAG << 8);
    }

    const Engine::PixelImage& src_;
    Engine::PixelImage& dst_;
    int width_;
    int height_;
    int gridWidth_ = 0;
    float scaleX_ = 0, scaleY_ = 0, invSpeed_ = 0, seaLevel_ = 0, stepX_ = 0;
    float toPixelX_ = 0, toPixelY_ = 0, tintScale_ = 0;
    std::uint64_t reflectionRB_ = 0, reflectionAG_ = 0;  // the reflection colour, two pixels' worth
#if defined(__SSE2__)
    __m128i reflection16_{};
#endif
    std::vector<Drop> drops_;
    std::array<float, kLutSize> waves_{};
    // One strip's block row.
    float nx_[kStrip] = {}, ny_[kStrip] = {}, heightSum_[kStrip] = {};
    float ex_[kStrip] = {}, phase_[kStrip] = {}, invR_[kStrip] = {}, wave_[kStrip] = {};
    int offsetX_[kStrip] = {}, offsetY_[kStrip] = {};  // pixels
    int delta_[kStrip] = {};                            // the same as one pixel index offset
    int tint_[kStrip] = {};                             // 0..256
    int edge_[kStrip] = {};                             // the fetch needs clamping
};

}  // namespace

void RippleShade(const Engine::PixelImage& source, Engine::PixelImage& destination, const Engine::Material& material,
                 int blockSize) {
    if (source.width <= 0 || source.height <= 0) return;
    if (blockSize == 2) RippleFrame<2>(source, destination, material).Run();
    else RippleFrame<kRippleBlockSize>(source, destination, material).Run();
}

void RegisterRippleShader() {
    Engine::ShaderLibrary::Register(kRippleShaderName,
                                    [](const Engine::PixelImage& source, Engine::PixelImage& destination,
                                       const Engine::Material& material) { RippleShade(source, destination, material); });
}

}  // namespace Orvane
