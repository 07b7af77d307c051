#pragma once
// The in-app log viewer: a behaviour on the scene object named LogViewer::kObjectName.
// While that object is active (and the behaviour enabled) it draws the latest log lines
// over the game, top-left, one line each in its level's colour (information light grey,
// warning yellow, error red) on a translucent dark band, through the renderer's overlay
// draw order (1000). The update manager switches it by activating or deactivating the
// object, which it finds by this name among the active scene objects.
//
// It collects lines from the moment it is created until it is destroyed, from any thread
// (the log may be written off the main thread); it keeps only the latest `maxLines`
// lines, each cut to kMaxLineBytes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"

namespace Engine {

class LogViewerSink;

class LogViewer : public Behaviour {
public:
    /// The name of the log viewer's scene object: the one place it is written.
    static constexpr const char* kObjectName = "LogViewer";
    /// The draw order of the overlay (after the UI at 0).
    static constexpr int kDrawOrder = 1000;
    /// Longest line kept (bytes of UTF-8; longer messages are cut and end in "...").
    static constexpr std::size_t kMaxLineBytes = 300;
    /// Upper bound of maxLines, and its default.
    static constexpr int kLineLimit = 1000;
    static constexpr int kDefaultMaxLines = 30;

    struct Line {
        LogLevel level;
        std::string message;
    };

    LogViewer();
    ~LogViewer() override;

    /// How many of the latest lines are kept and shown (1..kLineLimit; default 30).
    int maxLines() const noexcept { return maxLines_; }
    void SetMaxLines(int value);
    /// Text size in screen pixels (default 20).
    int fontSize = 20;

    /// The kept lines, oldest first.
    std::vector<Line> Lines() const;
    /// Forgets the kept lines.
    void Clear();

    static Color LevelColor(LogLevel level);

    /// Appends this frame's overlay quads (band and lines, screen pixels) to `list`.
    /// The pixels stay valid until the next call.
    void EmitQuads(DrawList& list);
    /// Whether the overlay is registered with the renderer (the object is active).
    bool isShowing() const noexcept { return drawSource_ != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StopDrawing();

    std::shared_ptr<LogViewerSink> sink_;
    int maxLines_ = kDefaultMaxLines;
    int drawSource_ = 0;
    std::vector<std::shared_ptr<const PixelImage>> frameImages_;  // what the last quads sample
};

}  // namespace Engine
