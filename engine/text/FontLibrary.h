#pragma once
// The fonts text is drawn with: a primary (Latin) font and a fallback (CJK) font, opened
// lazily per pixel size and style and kept open. Glyphs the primary font lacks are taken
// from the fallback font. A font file that cannot be opened yields one error line naming
// the file (collected; TakeErrors hands them to the caller, which logs them outside its
// own lock); with neither font available nothing is measured or drawn.
//
// The font engine stays behind this interface (its headers are used in the .cpp only).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/PixelImage.h"

namespace Engine {

/// One font face at one pixel size and style.
struct FontKey {
    int face = 0;         // 0 primary, 1 fallback
    int pixelSize = 14;
    bool bold = false;
    bool italic = false;
};

struct LineMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below the baseline (positive)
    int lineSkip = 0; // recommended distance between baselines
};

class FontLibrary {
public:
    static constexpr const char* kDefaultLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultFallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Closes every open font and uses these files from now on.
    void SetPaths(std::string latin, std::string fallback);
    const std::string& latinPath() const noexcept { return paths_[0]; }
    const std::string& fallbackPath() const noexcept { return paths_[1]; }

    /// Whether any font can be opened at this size and style.
    bool Available(int pixelSize, bool bold, bool italic);
    /// The face that draws `c`: the primary font when it has the glyph (or the fallback
    /// font lacks it too), else the fallback font; -1 when no font is available.
    int FaceFor(char32_t c, int pixelSize, bool bold, bool italic);
    /// The primary available font's line metrics at this size (zeros without a font).
    LineMetrics Metrics(int pixelSize, bool bold, bool italic);
    /// Width in pixels of a UTF-8 run drawn with `key` (0 without the font).
    int MeasureRun(const FontKey& key, const std::string& utf8);
    /// Draws a UTF-8 run with `key` in `color` onto `target` ("over" compositing, clipped),
    /// its pen starting at x with the baseline at row `baseline` (rows top first).
    void DrawRun(const FontKey& key, const std::string& utf8, const Color& color, PixelImage& target, int x,
                 int baseline);

    /// The error lines collected since the last call.
    std::vector<std::string> TakeErrors();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string paths_[2];
};

}  // namespace Engine
