#pragma once
// The terminal progress line of headless runs: one line for the first-start copy and one
// for each download pass, with a bar, files, bytes and rate.
//
// On a terminal the line is redrawn in place (at most 10 times a second) and log lines
// written through the console sink appear above it; otherwise (a pipe, a file, CI) it is
// printed as plain lines when a phase starts, every few seconds, and when it ends.
// Thread-safe: log lines may come from any thread.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace Orvane::App {

struct ProgressSample {
    enum class Phase { None, Copy, Download };
    Phase phase = Phase::None;
    int filesDone = 0;
    int filesTotal = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;  // 0: unknown
};

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    /// `out` is the stream the line and the console sink's log lines go to; `terminal` tells
    /// whether it is one.
    ProgressLine(std::FILE* out, bool terminal);

    /// The state this frame; a change of phase ends the previous line.
    void Update(const ProgressSample& sample, Clock::time_point now = Clock::now());
    /// Ends the current line, if any.
    void Finish(Clock::time_point now = Clock::now());

    /// Writes a log line, keeping the progress line below it.
    void WriteLog(Engine::LogLevel level, std::string_view message);

    /// "[#######.............]  copy  12/40 files  1.2/4.0 MB  3.4 MB/s" (width 20 bar).
    static std::string Format(const ProgressSample& sample, double seconds);
    /// "copy done: 40 files, 4.0 MB in 1.2 s (3.4 MB/s)".
    static std::string FormatDone(const ProgressSample& sample, double seconds);

private:
    void Draw(Clock::time_point now, bool force);
    void Erase();

    std::mutex mutex_;
    std::FILE* out_;
    bool terminal_;
    ProgressSample current_;
    Clock::time_point started_{};
    Clock::time_point lastDraw_{};
    bool drawn_ = false;  // a line is on the terminal (terminal mode)
    std::string lastLine_;
};

/// A log sink that writes through a ProgressLine.
class ConsoleLogSink final : public Engine::LogSink {
public:
    explicit ConsoleLogSink(std::shared_ptr<ProgressLine> line) : line_(std::move(line)) {}
    void Write(Engine::LogLevel level, std::string_view message) override { line_->WriteLog(level, message); }

private:
    std::shared_ptr<ProgressLine> line_;
};

}  // namespace Orvane::App
