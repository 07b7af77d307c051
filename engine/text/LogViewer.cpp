/*
 * Gathers log messages and draws the latest ones as a screen overlay. Log hands each message to
 * LogViewerSink, which reduces it to one display line and queues it under its own lock; EmitQuads
 * copies that queue and turns it into quads. The sink stays attached for the viewer's whole
 * lifetime, while the draw source exists only between OnEnable and OnDisable, so lines logged
 * while the overlay is hidden appear once it is shown.
 */
#include "engine/text/LogViewer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextRenderer.h"

namespace Engine {

/// Keeps the latest lines; written under the log's lock from any thread, read on the main
/// thread. Its own lock is only ever taken after the log's (or alone), never the other
/// way round, and nothing is called while it is held.
class LogViewerSink final : public LogSink {
public:
    explicit LogViewerSink(std::size_t capacity) : capacity_(capacity) {}

    void Write(LogLevel level, std::string_view message) override {
        // Done before locking, so the lock covers only the queue update.
        std::string line = OneLine(message);
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::move(line)});
        Trim();
    }

    void SetCapacity(std::size_t capacity) {
        std::lock_guard lock(mutex_);
        capacity_ = capacity;
        Trim();
    }

    std::vector<LogViewer::Line> Lines() const {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    // One display line: line breaks become spaces; long messages are cut at a character
    // boundary.
    static std::string OneLine(std::string_view message) {
        std::string out;
        const bool cut = message.size() > LogViewer::kMaxLineBytes;
        // message[keep] is the first byte dropped; while it is a UTF-8 continuation byte the cut
        // moves back. For a three-byte character at bytes 299 to 301, keep goes from 300 to 299
        // and the whole character is left out. The dots come on top, so a stored line can reach
        // 303 bytes.
        std::size_t keep = cut ? LogViewer::kMaxLineBytes : message.size();
        while (cut && keep > 0 && (static_cast<unsigned char>(message[keep]) & 0xC0u) == 0x80u) --keep;
        out.assign(message.substr(0, keep));
        std::replace(out.begin(), out.end(), '\n', ' ');
        std::replace(out.begin(), out.end(), '\r', ' ');
        if (cut) out += "...";
        return out;
    }

    // Drops the oldest lines first. The caller must hold mutex_.
    void Trim() {
        while (lines_.size() > capacity_) lines_.pop_front();
    }

    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<LogViewer::Line> lines_;
};

LogViewer::LogViewer() : sink_(std::make_shared<LogViewerSink>(static_cast<std::size_t>(kDefaultMaxLines))) {
    Log::AddSink(sink_);
}

LogViewer::~LogViewer() {
    // The draw callback captures this, so it is removed here too, in case OnDisable has not run.
    StopDrawing();
    Log::RemoveSink(sink_);
}

void LogViewer::SetMaxLines(int value) {
    // 0 becomes 1 and 5000 becomes 1000. Lowering the limit drops surplus old lines at once.
    maxLines_ = std::clamp(value, 1, kLineLimit);
    sink_->SetCapacity(static_cast<std::size_t>(maxLines_));
}

std::vector<LogViewer::Line> LogViewer::Lines() const { return sink_->Lines(); }

void LogViewer::Clear() { sink_->Clear(); }

Color LogViewer::LevelColor(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return Color::yellow;
        case LogLevel::Error: return {1.0f, 0.25f, 0.25f, 1.0f};
        case LogLevel::Info: break;
    }
    return {0.85f, 0.85f, 0.85f, 1.0f};
}

void LogViewer::OnEnable() {
    // Zero means not registered; this check keeps a repeated enable from adding a second source.
    if (drawSource_ != 0) return;
    drawSource_ = Runtime::Current().Subsystem<RenderSystem>().AddDrawSource(kDrawOrder,
                                                                            [this](DrawList& list) { EmitQuads(list); });
}

void LogViewer::OnDisable() { StopDrawing(); }

void LogViewer::StopDrawing() {
    if (drawSource_ == 0) return;
    // The runtime or renderer may already be gone during shutdown; the handle is then just
    // forgotten.
    if (Runtime* runtime = Runtime::TryCurrent())
        if (RenderSystem* renderer = runtime->FindSubsystem<RenderSystem>()) renderer->RemoveDrawSource(drawSource_);
    drawSource_ = 0;
}

void LogViewer::EmitQuads(DrawList& list) {
    // Releases the images of the previous call, even when this call returns early and adds
    // nothing.
    frameImages_.clear();
    // Works on a copy, so other threads can keep logging while the text is rendered.
    const std::vector<Line> lines = Lines();
    Runtime* runtime = Runtime::TryCurrent();
    if (lines.empty() || runtime == nullptr) return;
    const float screenWidth = static_cast<float>(runtime->device().screenWidth);
    const float screenHeight = static_cast<float>(runtime->device().screenHeight);
    constexpr float kMargin = 8.0f;
    const int size = std::clamp(fontSize, 4, 200);

    TextSettings settings;
    settings.fontSize = size;
    settings.wrap = false;
    settings.alignment = TextAnchor::MiddleLeft;
    settings.text = "Ag";
    const float measured = TextRenderer::Measure(settings).y;
    // Rounded up to whole pixels so that rows start evenly spaced. If measuring yields nothing,
    // 1.2 times the size stands in: 24 for size 20.
    const float lineHeight = std::ceil(measured > 0.0f ? measured : static_cast<float>(size) * 1.2f);
    settings.rectSize = {std::max(0.0f, screenWidth - 2.0f * kMargin), lineHeight};

    // The band behind the lines (a solid quad).
    const float bandHeight = lineHeight * static_cast<float>(lines.size()) + 2.0f * kMargin;
    // With a screen height of 720, three lines of 24 give a band of 88, from y 632 to 720. The
    // line tops are then 712, 688 and 664, with the oldest line nearest the screen height.
    DrawQuad band;
    band.corners[0] = {0.0f, screenHeight - bandHeight};
    band.corners[1] = {0.0f, screenHeight};
    band.corners[2] = {screenWidth, screenHeight};
    band.corners[3] = {screenWidth, screenHeight - bandHeight};
    band.tint = {0.0f, 0.0f, 0.0f, 0.6f};
    list.Add(band);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        settings.text = lines[i].message;
        settings.color = LevelColor(lines[i].level);
        TextImage text = TextRenderer::Render(settings);
        // A line without pixels is skipped but still uses up its index, leaving a blank row.
        if (!text.image || text.image->width <= 0 || text.image->height <= 0) continue;
        const float top = screenHeight - kMargin - lineHeight * static_cast<float>(i);
        const float w = static_cast<float>(text.image->width);
        const float h = static_cast<float>(text.image->height);
        DrawQuad quad;
        quad.image = {text.imageId, text.image->width, text.image->height, text.image->rgba.data()};
        quad.source = Rect(0.0f, 0.0f, w, h);
        quad.corners[0] = {kMargin, top - h};
        quad.corners[1] = {kMargin, top};
        quad.corners[2] = {kMargin + w, top};
        quad.corners[3] = {kMargin + w, top - h};
        list.Add(quad);
        // The quad holds only a raw pointer to the pixels, so the image is kept here until the
        // next call. Moving the shared pointer leaves the pixel data where it is.
        frameImages_.push_back(std::move(text.image));
    }
}

}  // namespace Engine
