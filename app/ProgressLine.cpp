/*
 * Turns progress samples into lines on one stream and keeps log lines from running into them.
 * Update compares a sample's phase with the stored one, closes a finished phase with its summary
 * and passes the new state to Draw, which limits how often it prints. WriteLog wipes the drawn
 * line, prints its message and puts the line back. Both hold the mutex throughout; Draw and Erase
 * don't lock, so they must be called with it held.
 */
#include "app/ProgressLine.h"

#include <algorithm>
#include <cstdio>

namespace Orvane::App {
namespace {

using Phase = ProgressSample::Phase;

constexpr int kBarWidth = 20;
constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kPlainInterval = std::chrono::seconds(5);

const char* PhaseName(Phase phase) { return phase == Phase::Copy ? "copy" : "download"; }

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string Rate(std::uint64_t bytes, double seconds) {
    if (seconds <= 0.0) return "- MB/s";
    // Slow links (tens of KB/s) would read "0.0 MB/s": below 1 MB/s the rate is in KB/s.
    const double perSecond = static_cast<double>(bytes) / seconds;
    char text[32];
    // 512000 bytes in 2 s are 256000 a second, shown as "250 KB/s"; under 1024 bytes a second the
    // other branch prints "0.0 MB/s".
    if (perSecond >= 1024.0 && perSecond < 1024.0 * 1024.0) std::snprintf(text, sizeof text, "%.0f KB/s", perSecond / 1024.0);
    else std::snprintf(text, sizeof text, "%.1f MB/s", perSecond / (1024.0 * 1024.0));
    return text;
}

// Bytes decide when their total is known, else files. The cap at 1 keeps Format's count of dots
// from going negative when more is done than the total.
double Fraction(const ProgressSample& s) {
    if (s.bytesTotal > 0) return std::min(1.0, static_cast<double>(s.bytesDone) / static_cast<double>(s.bytesTotal));
    if (s.filesTotal > 0) return std::min(1.0, static_cast<double>(s.filesDone) / s.filesTotal);
    return 0.0;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

std::string ProgressLine::Format(const ProgressSample& s, double seconds) {
    // Adding 0.5 rounds to the nearest cell: a third done gives 6.67 + 0.5, cut to 7.
    const int filled = static_cast<int>(Fraction(s) * kBarWidth + 0.5);
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "]  ";
    line += PhaseName(s.phase);
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "text" + a temporary
    // string when optimising.
    line += "  ";
    line += std::to_string(s.filesDone);
    line += '/';
    line += std::to_string(s.filesTotal);
    line += " files  ";
    line += Megabytes(s.bytesDone);
    if (s.bytesTotal > 0) {
        line += '/';
        line += Megabytes(s.bytesTotal);
    }
    line += " MB  ";
    line += Rate(s.bytesDone, seconds);
    return line;
}

std::string ProgressLine::FormatDone(const ProgressSample& s, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    std::string line(PhaseName(s.phase));
    line += " done: ";
    line += std::to_string(s.filesDone);
    line += '/';
    line += std::to_string(s.filesTotal);
    line += " files, ";
    line += Megabytes(s.bytesDone);
    line += " MB in ";
    line += time;
    line += " (";
    line += Rate(s.bytesDone, seconds);
    line += ')';
    return line;
}

void ProgressLine::Update(const ProgressSample& sample, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // current_ and started_ still describe the old phase here, so its summary must be written
    // before either changes.
    if (sample.phase != current_.phase && current_.phase != Phase::None) {
        const double seconds = std::chrono::duration<double>(now - started_).count();
        Erase();
        const std::string done = FormatDone(current_, seconds) + "\n";
        std::fputs(done.c_str(), out_);
        // Back to None, so the check below sees a new phase starting.
        current_ = {};
    }
    if (sample.phase == Phase::None) {
        std::fflush(out_);
        return;
    }
    const bool starting = current_.phase == Phase::None;
    if (starting) started_ = now;
    // Stored even if Draw skips this sample, so the closing summary has the latest figures.
    current_ = sample;
    Draw(now, starting);
}

// An empty sample has phase None, which ends the running phase; with none running, nothing is
// printed.
void ProgressLine::Finish(Clock::time_point now) { Update(ProgressSample{}, now); }

void ProgressLine::WriteLog(Engine::LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    Erase();
    std::string line = "[";
    line += Engine::LogLevelName(level);
    line += "] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    if (terminal_ && current_.phase != Phase::None) {  // the same line again, below the log line
        // Reuses the saved text and leaves lastDraw_ alone, so log lines don't delay the next
        // redraw.
        std::fputs(("\r\033[K" + lastLine_).c_str(), out_);
        drawn_ = true;
    }
    std::fflush(out_);
}

void ProgressLine::Draw(Clock::time_point now, bool force) {
    const auto interval = terminal_ ? kTerminalInterval : kPlainInterval;
    if (!force && now - lastDraw_ < interval) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const std::string line = Format(current_, seconds);
    lastLine_ = line;
    if (terminal_) {
        // Return to the first column and clear to the line's end, so a shorter line leaves no tail
        // of the longer one.
        std::fputs(("\r\033[K" + line).c_str(), out_);
        drawn_ = true;
    } else {
        std::fputs((line + "\n").c_str(), out_);
    }
    std::fflush(out_);
}

void ProgressLine::Erase() {
    // drawn_ is set only in terminal mode, which keeps escape codes out of pipes and files.
    if (!drawn_) return;
    std::fputs("\r\033[K", out_);
    drawn_ = false;
}

}  // namespace Orvane::App
