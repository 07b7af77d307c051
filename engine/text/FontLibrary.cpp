/*
 * Opens fonts through SDL_ttf on first use, then measures and draws runs of UTF-8 text with them.
 * Every operation that needs a font goes through Impl::Open, which starts the font engine, caches
 * the open font by face, size and style, and returns null once something has failed. FaceFor picks
 * the face for a character; that face goes into the FontKey given to MeasureRun and DrawRun. The
 * cache, failure flags and error list are shared state used without a lock, so calls on one
 * library must not overlap.
 */
#include "engine/text/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>


namespace Engine {

namespace {

// Open fonts are few in practice (a handful of sizes); past this many the set is dropped
// and reopened on demand, which bounds memory when sizes vary a lot.
constexpr std::size_t kMaxOpenFonts = 48;

struct FontCloser {
    void operator()(TTF_Font* font) const noexcept { TTF_CloseFont(font); }
};
struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFreer>;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Straight-alpha "over": the source colour at `alpha` over the destination pixel.
void BlendOver(std::uint8_t* d, const Color& c, float alpha) {
    const float sa = Clamp01(alpha);
    if (sa <= 0.0f) return;
    const float da = static_cast<float>(d[3]) / 255.0f;
    // sa is above zero here, so outA is too and the division below is defined. White at alpha 0.5
    // over opaque black gives 0.5 per channel, stored as 128. Over a fully transparent pixel the
    // destination term vanishes, so the colour is stored as 255 and only the alpha becomes 128.
    const float outA = sa + da * (1.0f - sa);
    const float src[3] = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)};
    for (int k = 0; k < 3; ++k) {
        const float dst = static_cast<float>(d[k]) / 255.0f;
        const float out = (src[k] * sa + dst * da * (1.0f - sa)) / outA;
        d[k] = static_cast<std::uint8_t>(Clamp01(out) * 255.0f + 0.5f);
    }
    d[3] = static_cast<std::uint8_t>(Clamp01(outA) * 255.0f + 0.5f);
}

}  // namespace

struct FontLibrary::Impl {
    bool engineStarted = false;
    // Never cleared once set, so a failed start is reported once and not retried.
    bool engineFailed = false;
    // Indexed by face. One failed open blocks that face at every size and style until SetPaths
    // clears the mark, which keeps the error to one line per file.
    bool fileFailed[2] = {false, false};
    std::map<std::tuple<int, int, int>, FontPtr> fonts;  // (face, pixel size, style) -> font
    std::vector<std::string> errors;

    ~Impl() {
        // Fonts must close while the engine still runs; left to member destruction, they would
        // close after TTF_Quit.
        fonts.clear();
        if (engineStarted) TTF_Quit();
    }

    bool StartEngine() {
        if (engineStarted) return true;
        if (engineFailed) return false;
        if (TTF_Init() != 0) {
            engineFailed = true;
            errors.push_back(std::string("text: cannot start the font engine: ") + TTF_GetError());
            return false;
        }
        engineStarted = true;
        return true;
    }

    // The returned pointer is borrowed from the cache. It lasts until SetPaths, or until a later
    // Open finds the cache full and empties it, so get it again for each operation instead of
    // storing it.
    TTF_Font* Open(const std::string paths[2], int face, int pixelSize, bool bold, bool italic) {
        if (face < 0 || face > 1 || fileFailed[face]) return nullptr;
        // The style is set on the font object itself, so it has to be part of the key: regular and
        // bold at one size are two separate opens of the same file.
        const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
        const auto key = std::make_tuple(face, pixelSize, style);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
        if (!StartEngine()) return nullptr;
        const std::string& path = paths[face];
        FontPtr font(path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize));
        if (!font) {
            fileFailed[face] = true;
            errors.push_back("text: cannot open font file '" + path + "': " + (path.empty() ? "no path set" : TTF_GetError()));
            return nullptr;
        }
        TTF_SetFontStyle(font.get(), style);
        // Emptied before the insert so the new font survives: the 49th distinct font leaves a
        // cache of one.
        if (fonts.size() >= kMaxOpenFonts) fonts.clear();
        return fonts.emplace(key, std::move(font)).first->second.get();
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()), paths_{kDefaultLatinFont, kDefaultFallbackFont} {}

FontLibrary::~FontLibrary() = default;

void FontLibrary::SetPaths(std::string latin, std::string fallback) {
    impl_->fonts.clear();
    // Lets both faces be tried again with the new files. A failed engine start is not reset.
    impl_->fileFailed[0] = impl_->fileFailed[1] = false;
    paths_[0] = std::move(latin);
    paths_[1] = std::move(fallback);
}

std::vector<std::string> FontLibrary::TakeErrors() { return std::exchange(impl_->errors, {}); }

bool FontLibrary::Available(int pixelSize, bool bold, bool italic) {
    return impl_->Open(paths_, 0, pixelSize, bold, italic) != nullptr ||
           impl_->Open(paths_, 1, pixelSize, bold, italic) != nullptr;
}

int FontLibrary::FaceFor(char32_t c, int pixelSize, bool bold, bool italic) {
    TTF_Font* primary = impl_->Open(paths_, 0, pixelSize, bold, italic);
    // Characters below 0x80 go to the primary font without a glyph lookup.
    if (primary != nullptr && (c < 0x80 || TTF_GlyphIsProvided32(primary, c))) return 0;
    TTF_Font* fallback = impl_->Open(paths_, 1, pixelSize, bold, italic);
    if (fallback != nullptr && TTF_GlyphIsProvided32(fallback, c)) return 1;
    // Opening the fallback may have emptied the cache, so primary may only be compared with null
    // from here on, not used as a font.
    if (primary != nullptr) return 0;
    return fallback != nullptr ? 1 : -1;
}

LineMetrics FontLibrary::Metrics(int pixelSize, bool bold, bool italic) {
    TTF_Font* font = impl_->Open(paths_, 0, pixelSize, bold, italic);
    if (font == nullptr) font = impl_->Open(paths_, 1, pixelSize, bold, italic);
    if (font == nullptr) return {};
    // SDL_ttf gives the descent as a negative offset from the baseline: -4 becomes 4.
    return {TTF_FontAscent(font), -TTF_FontDescent(font), TTF_FontLineSkip(font)};
}

int FontLibrary::MeasureRun(const FontKey& key, const std::string& utf8) {
    if (utf8.empty()) return 0;
    TTF_Font* font = impl_->Open(paths_, key.face, key.pixelSize, key.bold, key.italic);
    int w = 0;
    int h = 0;
    if (font == nullptr || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

void FontLibrary::DrawRun(const FontKey& key, const std::string& utf8, const Color& color, PixelImage& target, int x,
                          int baseline) {
    if (utf8.empty() || target.width <= 0 || target.height <= 0) return;
    TTF_Font* font = impl_->Open(paths_, key.face, key.pixelSize, key.bold, key.italic);
    if (font == nullptr) return;
    // Rendered in white: the surface's alpha is the coverage, the colour is applied here.
    SurfacePtr rendered(TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) return;
    // Either the rendered surface changes owner or a converted copy is made and the original is
    // freed on return. Both ways, each pixel below is one 32-bit value with alpha in its top byte.
    SurfacePtr surface(rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                           ? rendered.release()
                           : SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) return;
    if (SDL_MUSTLOCK(surface.get()) && SDL_LockSurface(surface.get()) != 0) return;
    const int top = baseline - TTF_FontAscent(font);
    // Clips in surface coordinates. With a 100 pixel wide target and a 20 pixel wide surface, x =
    // -5 draws columns 5 to 19 and x = 90 draws columns 0 to 9; a run wholly outside gives an
    // empty range.
    const int x0 = std::max(0, -x);
    const int x1 = std::min(surface->w, target.width - x);
    const int y0 = std::max(0, -top);
    const int y1 = std::min(surface->h, target.height - top);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    for (int sy = y0; sy < y1; ++sy) {
        // Rows are stepped by pitch in bytes, since a row may be padded beyond its width.
        const auto* row = reinterpret_cast<const Uint32*>(pixels + static_cast<std::ptrdiff_t>(sy) * surface->pitch);
        for (int sx = x0; sx < x1; ++sx) {
            const Uint32 coverage = (row[sx] >> 24) & 0xffu;
            if (coverage == 0) continue;
            BlendOver(target.Pixel(x + sx, top + sy), color, color.a * static_cast<float>(coverage) / 255.0f);
        }
    }
    if (SDL_MUSTLOCK(surface.get())) SDL_UnlockSurface(surface.get());
}

}  // namespace Engine
