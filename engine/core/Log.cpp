/*
 * Delivers log lines to whichever sinks are registered, holding a single process-wide mutex around
 * the level check and the sink calls. When no sink is registered or muted, the line goes to stderr
 * instead. A quiet capture parks the current sinks in a second list and puts its own memory sink
 * in their place until the outermost quiet capture ends. Reads of a memory sink take that same
 * mutex, so they can't overlap a line being delivered.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::vector<std::shared_ptr<LogSink>> muted;  // silenced by a quiet capture
    StderrLogSink fallback;
    LogLevel minLevel = LogLevel::Info;
    // Number of live quiet captures; only the change from 0 to 1 parks the sinks and only the
    // return to 0 restores them.
    int quietDepth = 0;
};

// A function-local static is built on first use, so code that logs during static initialization
// still finds a constructed state.
LogState& State() {
    static LogState state;  // the process's debug log
    return state;
}

std::string FormatLine(LogLevel level, std::string_view message) {
    std::string line;
    // The brackets, space and newline take 4 characters and the longest name, "Warning", takes 7,
    // so 12 extra bytes avoid a second allocation.
    line.reserve(message.size() + 12);
    line += '[';
    line += LogLevelName(level);
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "Info";
}

// Leaves `out` untouched when the text is unknown.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    std::string lower(text);
    // The parameter is unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "info") out = LogLevel::Info;
    else if (lower == "warning") out = LogLevel::Warning;
    else if (lower == "error") out = LogLevel::Error;
    else return false;
    return true;
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
    const std::string line = FormatLine(level, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

struct FileLogSink::Impl {
    std::ofstream out;
};

FileLogSink::FileLogSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // Failure is reported through `ec` rather than thrown; a missing folder then shows up as
    // IsOpen() being false. A bare file name has no parent, so nothing is created.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    impl_->out.open(path, std::ios::binary | std::ios::app);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
FileLogSink::~FileLogSink() = default;

bool FileLogSink::IsOpen() const { return impl_->out.is_open(); }

void FileLogSink::Write(LogLevel level, std::string_view message) {
    // Nothing clears a failed stream, so after a failed open or write all later lines are dropped.
    if (!impl_->out) return;
    impl_->out << FormatLine(level, message);
    impl_->out.flush();
}

// Takes no lock: Log::Write already holds the mutex, and locking a std::mutex twice on one thread
// is undefined.
void MemoryLogSink::Write(LogLevel level, std::string_view message) {
    entries_.push_back({level, std::string(message)});
}

// Returns a copy, so the caller can walk it after the lock is released while other threads keep
// logging.
std::vector<MemoryLogSink::Entry> MemoryLogSink::Entries() const {
    std::lock_guard lock(State().mutex);
    return entries_;
}

std::size_t MemoryLogSink::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}

bool MemoryLogSink::Contains(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(State().mutex);
    entries_.clear();
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (level < s.minLevel) return;
    // Muted sinks count as configured, so silencing them does not bring the stderr output back.
    if (s.sinks.empty() && s.muted.empty()) {
        s.fallback.Write(level, message);
        return;
    }
    for (const auto& sink : s.sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (!sink) return;
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.sinks, sink);
    // Also dropped from the muted list, otherwise the end of a quiet capture would bring the sink
    // back.
    std::erase(s.muted, sink);
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minLevel = level;
}

LogLevel Log::MinLevel() {
    std::lock_guard lock(State().mutex);
    return State().minLevel;
}

ScopedLogCapture::ScopedLogCapture(bool quiet) : sink_(std::make_shared<MemoryLogSink>()), quiet_(quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (quiet_) {
        // A nested quiet capture parks nothing, so the outer capture keeps recording alongside it.
        if (s.quietDepth++ == 0) {
            s.muted = std::move(s.sinks);
            s.sinks.clear();
        }
    }
    s.sinks.push_back(sink_);
}

ScopedLogCapture::~ScopedLogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.sinks, std::static_pointer_cast<LogSink>(sink_));
    if (quiet_ && --s.quietDepth == 0) {
        // Restored sinks go behind those present now, which keeps any sink added during the
        // capture.
        for (auto& m : s.muted) s.sinks.push_back(std::move(m));
        s.muted.clear();
    }
}

}  // namespace Engine
