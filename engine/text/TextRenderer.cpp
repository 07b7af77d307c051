/*
 * Lays out a label's text, draws it into a bitmap the size of its rect and keeps recent results,
 * so that identical settings are not drawn twice. One process-wide service holds the fonts, the
 * cache and a generation counter, and the TextRenderer functions reach them under its mutex.
 * Render turns the settings into a key and looks it up; on a miss it draws and stores the result
 * under the lock, then logs font errors once the lock is released. Measure reuses a rendered
 * result if there is one but stores nothing itself.
 */
#include "engine/text/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/StyledText.h"
#include "engine/text/TextLayout.h"

namespace Engine {

namespace {

// Recent results, so that labels re-render only when their settings change. Bounded by
// count and by the bytes of the bitmaps held (TextRenderer::kMaxCachedBytes); the least
// recently used go first. A label that changes every frame makes a new entry each frame,
// so the byte bound is what holds the memory down.
constexpr std::size_t kMaxCachedResults = 128;
constexpr std::size_t kMaxCachedBytes = TextRenderer::kMaxCachedBytes;
// Bitmaps larger than this per side are clipped to it (a rect of absurd size must not
// exhaust memory).
constexpr int kMaxBitmapSide = 8192;

// The key is repeated here so that eviction, which starts from the list's end, can find the
// matching index entry.
struct CacheEntry {
    std::string key;
    TextImage result;
    std::size_t bytes = 0;
};

// The methods do not lock; the caller must hold mutex. The list is ordered by last use and the
// index points into it, so the two must change together.
class TextService {
public:
    std::mutex mutex;
    FontLibrary fonts;
    std::uint64_t generation = 0;

    const TextImage* Find(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        // splice relinks the node without invalidating iterators, so the index needs no update.
        // The returned pointer lasts only until the entry is evicted or cleared; callers copy from
        // it while still holding the lock.
        entries_.splice(entries_.begin(), entries_, it->second);  // most recent first
        return &it->second->result;
    }

    // The key must not be present yet: a duplicate would leave two list entries behind one index
    // slot. Render meets this by calling it after a failed Find under the same lock.
    void Insert(std::string key, const TextImage& result) {
        const std::size_t bytes = result.image ? result.image->rgba.size() : 0;
        // Copies the key, because the next line moves it away.
        entries_.push_front({key, result, bytes});
        index_[std::move(key)] = entries_.begin();
        bytes_ += bytes;
        while (entries_.size() > 1 && (entries_.size() > kMaxCachedResults || bytes_ > kMaxCachedBytes)) {
            // The byte count and the index both read the last entry, so they are updated before it
            // is popped.
            bytes_ -= entries_.back().bytes;
            index_.erase(entries_.back().key);
            entries_.pop_back();
        }
    }

    void Clear() {
        ++generation;
        index_.clear();
        entries_.clear();
        bytes_ = 0;
    }

    std::size_t bytes() const noexcept { return bytes_; }

private:
    std::list<CacheEntry> entries_;
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> index_;
    std::size_t bytes_ = 0;
};

TextService& Service() {
    static TextService service;  // fonts and results of the process, used from the main thread
    return service;
}

template <class T>
void AppendBytes(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

// Holds every field of TextSettings; a new field that affects the result must be added, or labels
// differing only in it would share a bitmap. The fixed-width fields come first and the text last,
// so no separators are needed whatever the text contains.
std::string CacheKey(const TextSettings& s) {
    std::string key;
    key.reserve(s.text.size() + 64);
    AppendBytes(key, s.fontSize);
    AppendBytes(key, static_cast<int>(s.fontStyle));
    AppendBytes(key, s.color.r);
    AppendBytes(key, s.color.g);
    AppendBytes(key, s.color.b);
    AppendBytes(key, s.color.a);
    AppendBytes(key, static_cast<int>(s.alignment));
    AppendBytes(key, s.wrap);
    AppendBytes(key, s.richText);
    AppendBytes(key, s.lineSpacing);
    AppendBytes(key, s.rectSize.x);
    AppendBytes(key, s.rectSize.y);
    AppendBytes(key, s.pixelsPerUnit);
    key += s.text;
    return key;
}

// Falls back to 1 for zero, negative, infinite or NaN scales, since the results are later divided
// by it.
float ScaleOf(const TextSettings& s) {
    return std::isfinite(s.pixelsPerUnit) && s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 1.0f;
}

int BitmapSide(float units, float scale) {
    const float px = std::round(units * scale);
    // The negated test also catches NaN. The upper limit below is applied while still in float,
    // because casting an out-of-range float to int is undefined.
    if (!(px >= 1.0f)) return 0;
    return px > static_cast<float>(kMaxBitmapSide) ? kMaxBitmapSide : static_cast<int>(px);
}

StyledText Styled(const TextSettings& s) {
    TextStyle base;
    base.size = static_cast<float>(s.fontSize);
    base.bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    base.italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    base.color = s.color;
    return ParseStyledText(s.text, base, s.richText);
}

// A wrap width of 0 breaks lines only at newlines. The pixel extent is divided back into UI units:
// 90 pixels at scale 1.5 are 60 units.
Vector2 PreferredSize(const StyledText& styled, const TextSettings& s, FontLibrary& fonts) {
    const float scale = ScaleOf(s);
    const TextLayout unwrapped = LayOutText(styled, scale, 0.0f, s.lineSpacing, fonts);
    return {static_cast<float>(unwrapped.width) / scale, static_cast<float>(unwrapped.height) / scale};
}

// Rounds toward minus infinity so that centring a wider text clips both sides alike.
int Half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Where free space goes: 0 all after the text (left/upper), 1 split (centre), 2 all before.
int ColumnOf(TextAnchor a) { return static_cast<int>(a) % 3; }
// Both helpers rely on TextAnchor listing three columns per row: MiddleRight is 5, so its row is 5
// / 3 = 1 and its column 5 % 3 = 2. Reordering the enum would break them.
int RowOf(TextAnchor a) { return static_cast<int>(a) / 3; }

// space is negative when the text is larger than the rect. With -5, centring gives -3, cutting
// three pixels before the text and two after, while 2 moves the whole overflow to the front.
int Offset(int part, int space) { return part == 0 ? 0 : (part == 1 ? Half(space) : space); }

TextImage RenderNow(const TextSettings& s, FontLibrary& fonts) {
    const float scale = ScaleOf(s);
    const int width = BitmapSide(s.rectSize.x, scale);
    const int height = BitmapSide(s.rectSize.y, scale);
    auto image = std::make_shared<PixelImage>(width, height);

    const StyledText styled = Styled(s);
    const float wrapWidth = s.wrap && s.rectSize.x > 0.0f ? s.rectSize.x * scale : 0.0f;
    const TextLayout layout = LayOutText(styled, scale, wrapWidth, s.lineSpacing, fonts);

    TextImage result;
    // The preferred size ignores wrapping, so a wrapped label needs a second layout; otherwise the
    // first one already has the answer.
    result.preferredSize = wrapWidth > 0.0f ? PreferredSize(styled, s, fonts)
                                            : Vector2(static_cast<float>(layout.width) / scale,
                                                      static_cast<float>(layout.height) / scale);
    const int blockTop = Offset(RowOf(s.alignment), height - layout.height);

    // Link boxes: per line, from the first to the last run of the link.
    const float unitX = width > 0 ? s.rectSize.x / static_cast<float>(width) : 1.0f / scale;
    // Divides by the rounded bitmap size rather than using the scale, so boxes line up with the
    // rect: 33 units at scale 1.25 make 41 rows, each 33 / 41 units high.
    const float unitY = height > 0 ? s.rectSize.y / static_cast<float>(height) : 1.0f / scale;
    // Indices must match those of styled.links, because each run refers to its link by index. A
    // link without runs keeps an empty box list.
    result.links.resize(styled.links.size());
    for (std::size_t k = 0; k < styled.links.size(); ++k) {
        result.links[k].id = styled.links[k].id;
        result.links[k].text = styled.links[k].text;
    }

    for (const LayoutLine& line : layout.lines) {
        const int left = Offset(ColumnOf(s.alignment), width - line.width);
        for (const LayoutRun& run : line.runs)
            fonts.DrawRun(run.font, run.utf8, run.color, *image, left + run.x, blockTop + line.baseline);
        for (std::size_t k = 0; k < result.links.size(); ++k) {
            int x0 = 0;
            int x1 = 0;
            bool found = false;
            for (const LayoutRun& run : line.runs) {
                // A run names only its innermost link. An outer link with text on both sides of a
                // nested one still gets a box spanning it, and LinkAt settles the overlap.
                if (run.link != static_cast<int>(k)) continue;
                x0 = found ? std::min(x0, run.x) : run.x;
                x1 = found ? std::max(x1, run.x + run.width) : run.x + run.width;
                found = true;
            }
            if (!found) continue;
            // Rows count down from the top but boxes count up from the rect's bottom: in a 40 unit
            // rect at scale 1, a line ending at row 16 gets y = 24.
            const float yBottomPx = static_cast<float>(blockTop + line.top + line.height);
            result.links[k].boxes.emplace_back(static_cast<float>(left + x0) * unitX,
                                               s.rectSize.y - yBottomPx * unitY,
                                               static_cast<float>(x1 - x0) * unitX,
                                               static_cast<float>(line.height) * unitY);
        }
    }
    result.image = std::move(image);
    result.imageId = NewImageId();
    return result;
}

// Font errors are logged after the renderer's lock is released.
void ReportErrors(const std::vector<std::string>& errors) {
    for (const std::string& line : errors) Log::Error(line);
}

}  // namespace

// An empty result can only mean that no box was hit, since the parser refuses links with an empty
// id.
std::string TextImage::LinkAt(const Vector2& localPoint) const {
    // Later links are the inner ones of nested markup: they win.
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        for (const Rect& box : it->boxes)
            if (box.Contains(localPoint)) return it->id;
    return {};
}

TextImage TextRenderer::Render(const TextSettings& settings) {
    TextService& service = Service();
    TextImage result;
    std::vector<std::string> errors;
    {
        std::lock_guard lock(service.mutex);
        std::string key = CacheKey(settings);
        // The copy is made before the lock is released. It shares the bitmap through its
        // shared_ptr, so a later eviction does not free pixels a label still uses.
        if (const TextImage* cached = service.Find(key)) return *cached;
        result = RenderNow(settings, service.fonts);
        service.Insert(std::move(key), result);
        errors = service.fonts.TakeErrors();
    }
    // The mutex is not recursive, so a log listener that called back into the renderer would
    // deadlock if this ran under the lock.
    ReportErrors(errors);
    return result;
}

Vector2 TextRenderer::Measure(const TextSettings& settings) {
    TextService& service = Service();
    Vector2 size;
    std::vector<std::string> errors;
    {
        std::lock_guard lock(service.mutex);
        // The key covers the rect and alignment too, so this hits only after a Render with exactly
        // the same settings; otherwise the text is laid out on every call.
        if (const TextImage* cached = service.Find(CacheKey(settings))) return cached->preferredSize;
        size = PreferredSize(Styled(settings), settings, service.fonts);
        errors = service.fonts.TakeErrors();
    }
    ReportErrors(errors);
    return size;
}

void TextRenderer::SetFontPaths(const std::string& latinFont, const std::string& fallbackFont) {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    service.fonts.SetPaths(latinFont, fallbackFont);
    // Done under the same lock as the path change, so no bitmap drawn with the old fonts can be
    // found afterwards.
    service.Clear();
}

// Takes no lock of its own, because SetFontPaths locks the non-recursive mutex.
void TextRenderer::ResetFontPaths() { SetFontPaths(FontLibrary::kDefaultLatinFont, FontLibrary::kDefaultFallbackFont); }

std::string TextRenderer::LatinFontPath() {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    // Returned by value: a reference would be read after the lock is gone, when SetFontPaths may
    // be replacing the string.
    return service.fonts.latinPath();
}

std::string TextRenderer::FallbackFontPath() {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    return service.fonts.fallbackPath();
}

std::size_t TextRenderer::CachedBytes() {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    return service.bytes();
}

void TextRenderer::ClearCache() {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    service.Clear();
}

std::uint64_t TextRenderer::Generation() {
    TextService& service = Service();
    std::lock_guard lock(service.mutex);
    return service.generation;
}

}  // namespace Engine
